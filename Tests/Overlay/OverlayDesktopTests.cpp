// The overlay on the test display: the scene window under an ordinary window,
// the weather window over it (or under it, confined to the desktop), clicks
// falling through, and snow showing over the ordinary window.
#include "x11/ProbeWindow.h"

#include "Tarvo/Overlay/OverlayController.h"
#include "Tarvo/Overlay/OverlayWindow.h"
#include "Tarvo/Overlay/WindowOverlaySurface.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"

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

int stackIndex(QWindow* window)
{
    X11Stacking* stacking = X11Stacking::instance();
    const std::vector<xcb_window_t> children = stacking->rootStacking();
    const auto it =
        std::find(children.begin(), children.end(), stacking->topLevelAncestor(X11Display::windowId(window)));
    return it == children.end() ? -1 : int(it - children.begin());
}

bool stacksBelow(QWindow* lower, QWindow* upper)
{
    const int a = stackIndex(lower);
    const int b = stackIndex(upper);
    return a >= 0 && b >= 0 && a < b;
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
        if (!QTest::qWaitForWindowExposed(&probe)) {
            // A window manager that was still starting can miss the first map.
            probe.hide();
            probe.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, 5000));
    EXPECT_EQ(scene->title(), QStringLiteral("Tarvo Scene"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(scene, &probe); }, 5000));
    if (!composited()) {
        // Without a compositor the weather lives in the scene window.
        EXPECT_FALSE(weather->isVisible());
        return;
    }
    EXPECT_EQ(weather->title(), QStringLiteral("Tarvo Weather"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(&probe, weather); }, 5000));

    state.desktopOnly = true;
    controller.apply(state);
    EXPECT_EQ(windowOf(controller.weatherWindow(0)), weather);   // moved in place
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(weather, &probe) && stacksBelow(scene, weather); }, 5000));

    state.desktopOnly = false;
    controller.apply(state);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(&probe, weather); }, 5000));
}

TEST_F(OverlayDesktopTest, ClicksFallThroughTheOverlay)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, 5000));
    if (composited()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return stacksBelow(&probe, weather); }, 5000));
    }
    ASSERT_TRUE(clickAt(960, 540));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.presses == 1; }, 5000));
}

TEST_F(OverlayDesktopTest, PauseTakesEveryWindowOffTheScreenResumeBringsThemBack)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, 5000));
    controller.pause();
    EXPECT_FALSE(scene->isVisible());
    EXPECT_FALSE(weather->isVisible());
    controller.resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->isExposed(); }, 5000));
    if (composited()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return weather->isExposed() && stacksBelow(&probe, weather); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacksBelow(scene, &probe); }, 5000));
}

TEST_F(OverlayDesktopTest, SnowFallsOverTheOrdinaryWindow)
{
    if (!composited())
        GTEST_SKIP() << "no compositor: the effect stays behind the windows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return weather->isExposed() && stacksBelow(&probe, weather); }, 5000));
    // A few frames of falling snow.
    QTest::qWait(600);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    // The ordinary window is one dark colour; flakes over it are light.
    int light = 0;
    for (int y = 340 + 30; y < 340 + 390; ++y) {
        for (int x = 570; x < 1350; ++x) {
            if (shot.pixelColor(x, y).lightness() > 110)
                ++light;
        }
    }
    EXPECT_GT(light, 20);
    shot.save(QStringLiteral("/tmp/overlay-desktop-test.png"));
}

} // namespace
