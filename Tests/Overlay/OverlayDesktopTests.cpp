// The overlay on the test display: the scene window under an ordinary window,
// the weather window over it (or under it, confined to the desktop), clicks
// falling through, and snow showing over the ordinary window.
#include "x11/ProbeWindow.h"

#include "Tarvo/Overlay/OverlayController.h"
#include "platform/surfaces/OverlayWindow.h"
#include "platform/surfaces/WindowOverlaySurface.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QWindow* windowOf(OverlaySurface* surface)
{
    auto* real = dynamic_cast<WindowOverlaySurface*>(surface);
    return real ? real->window() : nullptr;
}

class OverlayDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(X11Stacking::instance(), nullptr);
        probe.setGeometry(560, 340, 800, 400);
        probe.setTitle(QStringLiteral("Ordinary window"));
        probe.show();
        if (!QTest::qWaitForWindowExposed(&probe, generousWaitMs)) {
            // A window manager that was still starting can miss the first map.
            probe.hide();
            probe.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe, generousWaitMs));
        }
        state.enabled = true;
        state.effect = EffectID::snow;
        state.intensity = 1.0;
        controller.rebuildWindows();
        controller.apply(state);
        ASSERT_EQ(controller.screenCount(), 1);
        scene = windowOf(controller.sceneWindow(0));
        weather = windowOf(controller.weatherWindow(0));
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(weather, nullptr);
    }
    void TearDown() override { controller.shutdown(); }

    bool composited() const { return !controller.drawsWeatherInSceneWindows(); }

    ProbeWindow probe{QColor(24, 28, 36)};
    OverlayController controller;
    OverlayState state;
    QWindow* scene = nullptr;
    QWindow* weather = nullptr;
};

TEST_F(OverlayDesktopTest, SceneBelowWindowsWeatherInFrontOrBehindWhenConfined)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, generousWaitMs));
    EXPECT_EQ(scene->title(), QStringLiteral("Tarvo Scene"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(scene, &probe); }, generousWaitMs));
    if (!composited()) {
        // Without a compositor the weather lives in the scene window.
        EXPECT_FALSE(weather->isVisible());
        return;
    }
    EXPECT_EQ(weather->title(), QStringLiteral("Tarvo Weather"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&probe, weather); }, generousWaitMs));

    state.desktopOnly = true;
    controller.apply(state);
    EXPECT_EQ(windowOf(controller.weatherWindow(0)), weather);   // moved in place
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(weather, &probe) && ServerStacking::below(scene, weather); }, generousWaitMs));

    state.desktopOnly = false;
    controller.apply(state);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&probe, weather); }, generousWaitMs));
}

TEST_F(OverlayDesktopTest, ClicksFallThroughTheOverlay)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, generousWaitMs));
    if (composited()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(&probe, weather); }, generousWaitMs));
    }
    ASSERT_TRUE(DesktopDriver::clickAt(QPoint(960, 540)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.presses == 1; }, generousWaitMs));
}

TEST_F(OverlayDesktopTest, PauseTakesEveryWindowOffTheScreenResumeBringsThemBack)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, generousWaitMs));
    controller.pause();
    EXPECT_FALSE(scene->isVisible());
    EXPECT_FALSE(weather->isVisible());
    controller.resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, generousWaitMs));
    if (composited()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return weather->isExposed() && ServerStacking::below(&probe, weather); }, generousWaitMs));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerStacking::below(scene, &probe); }, generousWaitMs));
}

TEST_F(OverlayDesktopTest, SnowFallsOverTheOrdinaryWindow)
{
    if (!composited())
        GTEST_SKIP() << "no compositor: the effect stays behind the windows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather->isExposed() && ServerStacking::below(&probe, weather); }, generousWaitMs));
    // The ordinary window is one dark colour; flakes over it are light.
    // Falling snow reaches it within a few frames.
    QImage shot;
    const auto lightPixels = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        int light = 0;
        for (int y = 340 + 30; y < 340 + 390; ++y) {
            for (int x = 570; x < 1350; ++x) {
                if (shot.pixelColor(x, y).lightness() > 110)
                    ++light;
            }
        }
        return light;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return lightPixels() > 20; }, generousWaitMs));
    shot.save(QStringLiteral("/tmp/overlay-desktop-test.png"));
}

} // namespace
