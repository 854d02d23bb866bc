// The visitors on the test display: a click on the sleigh is taken and
// throws a snowball, a click beside it falls through to the window below;
// the visitors' windows stack at their levels.
#include "VisitorTestSupport.h"

#include "platform/surfaces/OverlayWindow.h"
#include "platform/x11/X11Services.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/YetiController.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

using DesktopDriver::click;
using DesktopDriver::moveTo;

// The compositor may still be taking the screen when the test starts.
bool compositorReady()
{
    X11Display* display = processDisplay();
    return display && QTest::qWaitFor([display] { return display->compositorActive(); }, generousWaitMs);
}

} // namespace

using SantaOnDisplay = VisitorTest;

TEST_F(SantaOnDisplay, ClickOnTheSleighIsTakenAndBesideItFallsThrough)
{
    if (!compositorReady())
        GTEST_SKIP() << "the sleigh's windows are held back without a compositor";
    writeSleigh();

    // The desktop below: a scene-level window counting the clicks it gets.
    OverlayWindow below(QRectF(), QGuiApplication::primaryScreen(), WindowLevel::desktop() + 1, processServices());
    below.setIgnoresMouseEvents(false);
    QSignalSpy belowClicks(&below, &OverlayWindow::mouseDown);
    below.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, generousWaitMs));

    VisitorEnvironment env = environment({QStringLiteral("--preview-santa")});
    env.screens = [] { return VisitorEnvironment::systemScreens(processServices()->display); };
    env.x11 = *processServices();
    env.pointer = [this] {
        ++pointerQueries;
        return X11Pointer::query(processServices()->display);
    };
    SantaController santa(env);
    santa.update(true, false);
    scheduler.advance(0.45 + 5.0);
    OverlayWindow* panel = santa.panelWindow();
    ASSERT_TRUE(panel && panel->isOrderedIn());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&below, panel); }, generousWaitMs));

    // Time stands still between ticks: the pointer goes onto the sleigh's
    // opaque pixels (panel (36, 28) in y-up points), then one tick polls it.
    const auto onPanel = [&](double x, double yUp) {
        return panel->geometry().topLeft() + QPoint(int(x) + 4, panel->height() - int(yUp));
    };
    ASSERT_TRUE(moveTo(onPanel(36, 28)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto state = X11Pointer::query(processServices()->display);
        return state && state->rootPixels == onPanel(36, 28);
    }, generousWaitMs));
    scheduler.advance(0.033);
    ASSERT_FALSE(panel->ignoresMouseEvents());
    ServerStacking::sync(); // the panel's input shape is in place before the click
    ASSERT_TRUE(click());
    ASSERT_TRUE(QTest::qWaitFor([&] { return santa.hasSnowball(); }, generousWaitMs));
    EXPECT_EQ(belowClicks.count(), 0);

    // While the panel takes clicks, only the sleigh's own pixels do: a click
    // on its clear pixels, before the next tick has looked at the pointer,
    // still reaches the desktop.
    ASSERT_TRUE(moveTo(onPanel(36, 52)));
    ASSERT_FALSE(panel->ignoresMouseEvents());
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 1; }, generousWaitMs));

    // Opaque pixels right of the sleigh's columns are not the sleigh: the
    // panel goes click-through and the desktop gets the click.
    ASSERT_TRUE(moveTo(onPanel(100, 28)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto state = X11Pointer::query(processServices()->display);
        return state && state->rootPixels == onPanel(100, 28);
    }, generousWaitMs));
    scheduler.advance(0.033);
    ASSERT_TRUE(panel->ignoresMouseEvents());
    ServerStacking::sync();
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 2; }, generousWaitMs));

    // Above the band altogether: the desktop again.
    ASSERT_TRUE(moveTo(QPoint(50, 50)));
    ASSERT_TRUE(click());
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowClicks.count() == 3; }, generousWaitMs));
    santa.stop();
}

TEST_F(SantaOnDisplay, VisitorsStackAroundTheGroundSnowAndTheDesktopIcons)
{
    if (!compositorReady())
        GTEST_SKIP() << "the visitors' windows are held back without a compositor";
    writeSleigh();
    writeYeti();
    VisitorEnvironment env = environment({QStringLiteral("--preview-santa")});
    env.screens = [] { return VisitorEnvironment::systemScreens(processServices()->display); };
    env.x11 = *processServices();

    // The ground snow lies between the yeti and its footprints.
    OverlayWindow ground(QRectF(0, 0, 1920, 120), nullptr, WindowLevel::desktopIcon() - 1, processServices());
    ground.orderFront();
    YetiController yeti(env);
    yeti.update(true, false);
    SantaController santa(env);
    santa.update(true, false);
    scheduler.advance(181.0);
    ASSERT_TRUE(santa.isFlying() && yeti.panel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(yeti.panel(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(yeti.trail(), generousWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(santa.panelWindow(), generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ServerStacking::below(yeti.panel(), &ground) && ServerStacking::below(&ground, yeti.trail())
            && ServerStacking::below(santa.sparkleWindow(), yeti.panel())
            && ServerStacking::below(yeti.trail(), santa.panelWindow());
    }, generousWaitMs));

    // Behind the user's windows.
    QWindow user;
    user.setGeometry(QRect(100, 100, 1700, 900));
    user.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&user, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(santa.panelWindow(), &user); }, generousWaitMs));
    santa.stop();
    yeti.update(false, false);
}
