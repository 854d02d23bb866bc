// The visitors on the test display: a click on the sleigh is taken and
// throws a snowball, a click beside it falls through to the window below;
// the visitors' windows stack at their levels.
#include "VisitorTestSupport.h"

#include "Tarvo/Overlay/OverlayWindow.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/YetiController.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool moveTo(const QPoint& p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

bool click()
{
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The compositor may still be taking the screen when the test starts.
bool compositorReady()
{
    X11Display* display = X11Display::instance();
    return display && QTest::qWaitFor([display] { return display->compositorActive(); }, 3000);
}

} // namespace

using SantaOnDisplay = VisitorTest;

TEST_F(SantaOnDisplay, ClickOnTheSleighIsTakenAndBesideItFallsThrough)
{
    if (!compositorReady())
        GTEST_SKIP() << "the sleigh's windows are held back without a compositor";
    writeSleigh();

    // The desktop below: a scene-level window counting the clicks it gets.
    OverlayWindow below(QRectF(), QGuiApplication::primaryScreen(), WindowLevel::desktop() + 1);
    below.setIgnoresMouseEvents(false);
    QSignalSpy belowClicks(&below, &OverlayWindow::mouseDown);
    below.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    VisitorEnvironment env = environment({QStringLiteral("--preview-santa")});
    env.screens = &VisitorEnvironment::systemScreens;
    env.pointer = [this] {
        ++pointerQueries;
        return X11Pointer::query();
    };
    SantaController santa(env);
    santa.update(true, false);
    scheduler.advance(0.45 + 5.0);
    OverlayWindow* panel = santa.panelWindow();
    ASSERT_TRUE(panel && panel->isOrderedIn());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::qWait(200);  // the stacking settles

    // Time stands still between ticks: the pointer goes onto the sleigh's
    // opaque pixels (panel (36, 28) in y-up points), then one tick polls it.
    const auto onPanel = [&](double x, double yUp) {
        return panel->geometry().topLeft() + QPoint(int(x) + 4, panel->height() - int(yUp));
    };
    ASSERT_TRUE(moveTo(onPanel(36, 28)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto state = X11Pointer::query();
        return state && state->rootPixels == onPanel(36, 28);
    }, 2000));
    scheduler.advance(0.033);
    ASSERT_FALSE(panel->ignoresMouseEvents());
    QTest::qWait(100);
    ASSERT_TRUE(click());
    ASSERT_TRUE(QTest::qWaitFor([&] { return santa.hasSnowball(); }, 3000));
    EXPECT_EQ(belowClicks.count(), 0);

    // While the panel takes clicks, only the sleigh's own pixels do: a click
    // on its clear pixels, before the next tick has looked at the pointer,
    // still reaches the desktop.
    ASSERT_TRUE(moveTo(onPanel(36, 52)));
    QTest::qWait(100);
    ASSERT_FALSE(panel->ignoresMouseEvents());
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 1; }, 3000));

    // Opaque pixels right of the sleigh's columns are not the sleigh: the
    // panel goes click-through and the desktop gets the click.
    ASSERT_TRUE(moveTo(onPanel(100, 28)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto state = X11Pointer::query();
        return state && state->rootPixels == onPanel(100, 28);
    }, 2000));
    scheduler.advance(0.033);
    ASSERT_TRUE(panel->ignoresMouseEvents());
    QTest::qWait(100);
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 2; }, 3000));

    // Above the band altogether: the desktop again.
    ASSERT_TRUE(moveTo(QPoint(50, 50)));
    QTest::qWait(50);
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 3; }, 3000));
    santa.stop();
}

namespace {

bool stacksBelow(QWindow* lower, QWindow* upper)
{
    X11Stacking* stacking = X11Stacking::instance();
    const std::vector<xcb_window_t> children = stacking->rootStacking();
    const auto at = [&](QWindow* window) {
        const auto it =
            std::find(children.begin(), children.end(), stacking->topLevelAncestor(X11Display::windowId(window)));
        return it == children.end() ? -1 : int(it - children.begin());
    };
    return at(lower) >= 0 && at(lower) < at(upper);
}

} // namespace

TEST_F(SantaOnDisplay, VisitorsStackAroundTheGroundSnowAndTheDesktopIcons)
{
    if (!compositorReady())
        GTEST_SKIP() << "the visitors' windows are held back without a compositor";
    writeSleigh();
    writeYeti();
    VisitorEnvironment env = environment({QStringLiteral("--preview-santa")});
    env.screens = &VisitorEnvironment::systemScreens;

    // The ground snow lies between the yeti and its footprints.
    OverlayWindow ground(QRectF(0, 0, 1920, 120), nullptr, WindowLevel::desktopIcon() - 1);
    ground.orderFront();
    YetiController yeti(env);
    yeti.update(true, false);
    SantaController santa(env);
    santa.update(true, false);
    scheduler.advance(181.0);
    ASSERT_TRUE(santa.isFlying() && yeti.panel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(yeti.panel()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(yeti.trail()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(santa.panelWindow()));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return stacksBelow(yeti.panel(), &ground) && stacksBelow(&ground, yeti.trail())
            && stacksBelow(santa.sparkleWindow(), yeti.panel())
            && stacksBelow(yeti.trail(), santa.panelWindow());
    }, 5000));

    // Behind the user's windows.
    QWindow user;
    user.setGeometry(QRect(100, 100, 1700, 900));
    user.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&user));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(santa.panelWindow(), &user); }, 5000));
    santa.stop();
    yeti.update(false, false);
}
