// The toys on the test display: a tree is picked up through its panel with
// the real pointer, carried and put down elsewhere on the ground.
#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "Tarvo/Toys/WinterToys.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/X11Display.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"
#include "support/ProcessDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes a point whose y grows upwards, as the layers and window frames here do, and turns it into
// Qt's coordinates before the real pointer moves. A point passed on unconverted would land at a
// mirrored height.
bool moveTo(const QPointF& yUp)
{
    return DesktopDriver::moveTo(DesktopCoordinates::toQt(yUp));
}

} // namespace

TEST(WinterToysOnDisplay, ATreeIsCarriedWithThePointer)
{
    // A null display skips the test before the wait starts, since the condition stops at its first
    // half.
    X11Display* display = processDisplay();
    if (!display || !QTest::qWaitFor([display] { return display->compositorActive(); }, generousWaitMs))
        GTEST_SKIP() << "the toys' windows are held back without a compositor";

    QScreen* screen = QGuiApplication::primaryScreen();
    OverlayWindow ground(QRectF(), screen, WindowLevel::desktopIcon() - 1, processServices());
    OverlayWindow snow(QRectF(), screen, WindowLevel::floating(), processServices());
    ground.orderFront();
    snow.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground, generousWaitMs));
    // Declared after both windows, so it is destroyed before them, while the layers and windows it
    // was given still exist.
    WinterToys toys(snow.rootLayer(), &snow, ground.rootLayer(), &ground, processServices());
    toys.visibleFrame = [&] { return snow.frame(); };
    const double width = snow.rootLayer()->bounds().width();
    // Motion is reduced, so the drop has no landing and the panel may be expected back as soon as
    // the drag ends.
    toys.update(width, 10, MediaClock::now(), true);
    WinterToyPanel* panel = toys.toyPanel(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, generousWaitMs));
    // Exposure says nothing about stacking. The press goes to the topmost window, so the panel
    // must be above the ground window first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&ground, panel); }, generousWaitMs));
    ServerStacking::sync();

    const QPointF origin = snow.frame().topLeft();
    // Layer positions count from the window's corner, so its origin is added. The grip is 20
    // points above the tree's foot.
    const QPointF grip = origin + toys.toyArt(0)->position() + QPointF(0, 20);
    ASSERT_TRUE(moveTo(grip));
    ServerStacking::handleEventsSoFar();
    ASSERT_TRUE(DesktopDriver::press());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toys.isDragging(); }, generousWaitMs));
    ASSERT_TRUE(moveTo(grip + QPointF(200, 150)));
    // The press alone starts the drag, but the picture changes to the foreground root only once
    // the pointer moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toys.toyArt(0)->superlayer() == toys.root().get(); }, generousWaitMs));
    ASSERT_TRUE(moveTo(grip + QPointF(400, 300)));
    ServerStacking::handleEventsSoFar();
    ASSERT_TRUE(DesktopDriver::release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toys.isDragging(); }, generousWaitMs));

    // Down on the ground below the release point, its panel over it again.
    EXPECT_EQ(toys.toyArt(0)->superlayer(), toys.backgroundRoot().get());
    // Both moves are measured from the grip, so the total is 400, not 600: at scale 1 the foot
    // ends at 39 + 400 = 439.
    EXPECT_NEAR(toys.toyArt(0)->position().x(), 39 * toys.scale() + 400, 2);
    EXPECT_EQ(toys.toyArt(0)->position().y(), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NEAR(panel->frame().center().x(), origin.x() + toys.toyArt(0)->position().x(), 2);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
}
