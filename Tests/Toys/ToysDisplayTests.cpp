// The toys on the test display: a tree is picked up through its panel with
// the real pointer, carried and put down elsewhere on the ground.
#include "Tarvo/Overlay/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "Tarvo/Toys/WinterToys.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool moveTo(const QPointF& yUp)
{
    const QPointF qt = DesktopCoordinates::toQt(yUp);
    return xdotool({QStringLiteral("mousemove"), QString::number(int(qt.x())), QString::number(int(qt.y()))});
}

} // namespace

TEST(WinterToysOnDisplay, ATreeIsCarriedWithThePointer)
{
    X11Display* display = X11Display::instance();
    if (!display || !QTest::qWaitFor([display] { return display->compositorActive(); }, 3000))
        GTEST_SKIP() << "the toys' windows are held back without a compositor";

    QScreen* screen = QGuiApplication::primaryScreen();
    OverlayWindow ground(QRectF(), screen, WindowLevel::desktopIcon() - 1);
    OverlayWindow snow(QRectF(), screen, WindowLevel::floating());
    ground.orderFront();
    snow.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    WinterToys toys(snow.rootLayer(), &snow, ground.rootLayer(), &ground);
    toys.visibleFrame = [&] { return snow.frame(); };
    const double width = snow.rootLayer()->bounds().width();
    toys.update(width, 10, MediaClock::now(), true);
    WinterToyPanel* panel = toys.toyPanel(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::qWait(200);

    const QPointF origin = snow.frame().topLeft();
    const QPointF grip = origin + toys.toyArt(0)->position() + QPointF(0, 20);
    ASSERT_TRUE(moveTo(grip));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toys.isDragging(); }, 3000));
    ASSERT_TRUE(moveTo(grip + QPointF(200, 150)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toys.toyArt(0)->superlayer() == toys.root().get(); }, 3000));
    ASSERT_TRUE(moveTo(grip + QPointF(400, 300)));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toys.isDragging(); }, 3000));

    // Down on the ground below the release point, its panel over it again.
    EXPECT_EQ(toys.toyArt(0)->superlayer(), toys.backgroundRoot().get());
    EXPECT_NEAR(toys.toyArt(0)->position().x(), 39 * toys.scale() + 400, 2);
    EXPECT_EQ(toys.toyArt(0)->position().y(), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NEAR(panel->frame().center().x(), origin.x() + toys.toyArt(0)->position().x(), 2);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
}
