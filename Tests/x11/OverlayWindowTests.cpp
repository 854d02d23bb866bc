// OverlayWindow on the test display: placement from y-up frames, clicks
// falling through or landing on an input region, the frame clock stopping
// when the window is hidden, and the behaviour with and without a compositor.
#include "ProbeWindow.h"
#include "support/FakeCompositor.h"

#include "platform/surfaces/OverlayWindow.h"
#include "platform/x11/X11Services.h"
#include "platform/layers/EmitterLayer.h"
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QRectF screenFrame(0, 0, 1920, 1080);

QScreen* primary()
{
    return QGuiApplication::primaryScreen();
}

bool compositorRunning()
{
    return processDisplay() && processDisplay()->compositorActive();
}

std::shared_ptr<EmitterLayer> snowfall(const QSizeF& size)
{
    QImage flake(6, 6, QImage::Format_ARGB32_Premultiplied);
    flake.fill(Qt::white);
    EmitterCell cell;
    cell.contents = flake;
    cell.birthRate = 200;
    cell.lifetime = 30;
    cell.velocity = 40;
    cell.emissionLongitude = -M_PI / 2;
    auto emitter = EmitterLayer::create();
    emitter->setFrame(QRectF(QPointF(), size));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    emitter->setEmitterPosition(QPointF(size.width() / 2, size.height()));
    emitter->setEmitterSize(QSizeF(size.width(), 1));
    emitter->setCells({cell});
    return emitter;
}

} // namespace

TEST(OverlayWindow, PlacesItsFrameFromYUpPoints)
{
    OverlayWindow strip(QRectF(100, 0, 800, 38), nullptr, WindowLevel::dock() + 1, processServices());
    EXPECT_EQ(strip.geometry(), QRect(100, 1042, 800, 38));
    EXPECT_EQ(strip.frame(), QRectF(100, 0, 800, 38));

    strip.setFrame(QRectF(100, 430, 800, 600));
    EXPECT_EQ(strip.geometry(), QRect(100, 50, 800, 600));

    OverlayWindow scene(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    EXPECT_EQ(scene.geometry(), primary()->geometry());
    EXPECT_EQ(scene.rootLayer()->bounds(), QRectF(0, 0, 1920, 1080));
    EXPECT_FALSE(scene.isVisible());
}

TEST(OverlayWindow, InFrontSurfacesWaitForACompositor)
{
    OverlayWindow scene(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    scene.setTitle(QStringLiteral("Tarvo Scene"));
    OverlayWindow weather(QRectF(), primary(), WindowLevel::floating(), processServices());
    weather.setTitle(QStringLiteral("Tarvo Weather"));
    OverlayWindow ground(QRectF(0, 0, 1920, 180), nullptr, WindowLevel::desktopIcon() - 1, processServices());
    scene.orderFront();
    weather.orderFront();
    ground.orderFront();

    // The scene is opaque and shows in any case.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene, generousWaitMs));

    if (compositorRunning()) {
        EXPECT_TRUE(weather.translucencyAvailable());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&weather, generousWaitMs));
        EXPECT_FALSE(weather.isHeldBack());
        EXPECT_FALSE(ground.isHeldBack());
        return;
    }

    // No compositor: nothing translucent may cover the screen.
    EXPECT_FALSE(weather.translucencyAvailable());
    EXPECT_TRUE(weather.isOrderedIn());
    EXPECT_TRUE(weather.isHeldBack());
    EXPECT_FALSE(weather.isVisible());
    EXPECT_TRUE(ground.isHeldBack());

    // A compositor starts: the surfaces appear on their own ...
    QSignalSpy heldBack(&weather, &OverlayWindow::heldBackChanged);
    auto compositor = std::make_unique<FakeCompositor>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather.isVisible(); }, generousWaitMs));
    EXPECT_TRUE(ground.isVisible());
    ASSERT_EQ(heldBack.count(), 1);
    EXPECT_FALSE(heldBack.at(0).at(0).toBool());

    // ... and go when it quits, unless ordered out meanwhile.
    ground.orderOut();
    compositor->quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !weather.isVisible(); }, generousWaitMs));
    EXPECT_TRUE(weather.isHeldBack());
    EXPECT_FALSE(ground.isHeldBack());
    EXPECT_TRUE(scene.isVisible());
}

TEST(OverlayWindow, ClicksFallThroughUnlessOnTheInputRegion)
{
    if (!compositorRunning())
        GTEST_SKIP() << "in-front overlays are held back without a compositor";

    const QRect area(400, 300, 600, 400);
    ProbeWindow below;
    below.setTitle(QStringLiteral("Below"));
    below.setGeometry(area);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, generousWaitMs));

    OverlayWindow weather(QRectF(), primary(), WindowLevel::floating(), processServices());
    weather.setRootLayer(snowfall(QSizeF(1920, 1080)));
    weather.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&weather, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&below, &weather); }, generousWaitMs));

    ASSERT_TRUE(DesktopDriver::clickAt(area.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 1; }, generousWaitMs));

    // A sleigh-sized panel taking clicks on its lower-left quarter only
    // (y-up region in window points).
    OverlayWindow panel(QRectF(400, 1080 - 700, 200, 100), nullptr, WindowLevel::dock() + 1, processServices());
    panel.setInputRegion(QRegion(0, 0, 100, 50));
    QSignalSpy downs(&panel, &OverlayWindow::mouseDown);
    panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&weather, &panel); }, generousWaitMs));

    // Panel top-left is (400, 600) on screen; its lower-left quarter spans
    // x 400..500, y 650..700.
    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(420, 690)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs.count() == 1; }, generousWaitMs));
    EXPECT_EQ(downs.at(0).at(0).toPointF(), QPointF(20, 10));
    EXPECT_EQ(below.presses, 1);

    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(550, 620)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 2; }, generousWaitMs));
    EXPECT_EQ(downs.count(), 1);

    panel.setIgnoresMouseEvents(true);
    ServerStacking::sync(); // the new input shape is in place before the click
    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(420, 690)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses == 3; }, generousWaitMs));
    EXPECT_EQ(downs.count(), 1);
}

TEST(OverlayWindow, FrameClockRunsOnlyWhileShownAndMoving)
{
    // The scene band shows with or without a compositor.
    OverlayWindow window(QRectF(), primary(), WindowLevel::desktop() + 1, processServices());
    LayerHost& host = window.layerHost();
    EXPECT_FALSE(host.isFrameTimerActive());

    window.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, generousWaitMs));
    EXPECT_TRUE(host.isHostVisible());
    // Nothing moves: no frames, once everything queued has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.isFrameTimerActive());

    window.rootLayer()->addSublayer(snowfall(QSizeF(1920, 1080)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.isFrameTimerActive(); }, generousWaitMs));

    window.orderOut();
    EXPECT_FALSE(host.isHostVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.isFrameTimerActive(); }, generousWaitMs));
}
