// The overlay on the test display: the scene window under an ordinary window,
// the weather window over it (or under it, confined to the desktop), clicks
// falling through, snow showing over the ordinary window, and a scene picture
// that is decoded after the first frame still reaching the screen.
#include "x11/ProbeWindow.h"

#include "Tarvo/Overlay/OverlayController.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Overlay/SceneRenderView.h"
#include "Tarvo/Overlay/SystemOverlayPlatform.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/surfaces/OverlayWindow.h"
#include "platform/surfaces/WindowOverlaySurface.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"
#include "support/ServerStacking.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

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
        ASSERT_NE(processServices(), nullptr);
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
    SystemOverlayPlatform platform{processServices()};
    SceneLibrary scenes;
    OverlayController controller{platform, scenes, Scheduler::system()};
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

// The picture decodes on the thread pool. With nothing moving (clear weather
// in its own window), the scene window paints its first frame with the
// gradient and then stands still: the picture arriving later must still be
// painted and sent.
TEST(OverlayDesktopPicture, APictureArrivingAfterTheFirstFrameOfAStillSceneIsShown)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Scenes")));
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(220, 60, 30));
    ASSERT_TRUE(picture.save(root.path() + QStringLiteral("/Scenes/winter-cabin.jpg"), "JPEG", 95));
    ResourceLocator::setRootForTesting(root.path());
    QSemaphore held;
    SceneLibrary::setDecodeGateForTesting([&held](const QString&) { held.acquire(); });

    SystemOverlayPlatform platform(processServices());
    SceneLibrary scenes;
    OverlayController controller(platform, scenes, Scheduler::system());
    OverlayState state;
    state.enabled = true;
    state.scene = SceneID::winterCabin;
    state.effect = EffectID::clear;
    controller.rebuildWindows();
    controller.apply(state);
    ASSERT_EQ(controller.screenCount(), 1);
    QWindow* scene = windowOf(controller.sceneWindow(0));
    ASSERT_NE(scene, nullptr);

    // A spot of the screen only the scene shows (the weather's dust is a
    // few faint specks: the middle colour of a small patch).
    QColor seen;
    const auto look = [&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 200, 200, 9, 9).toImage();
        std::vector<int> reds, greens, blues;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                reds.push_back(c.red());
                greens.push_back(c.green());
                blues.push_back(c.blue());
            }
        }
        if (reds.empty())
            return QColor();
        for (auto* v : {&reds, &greens, &blues})
            std::nth_element(v->begin(), v->begin() + long(v->size() / 2), v->end());
        seen = QColor(reds[reds.size() / 2], greens[greens.size() / 2], blues[blues.size() / 2]);
        return seen;
    };
    const auto isGradient = [](QColor c) { return c.blue() > c.red() + 15; };
    const auto isPicture = [](QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 80; };

    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isExposed() && isGradient(look()); }, generousWaitMs))
        << "seen " << seen.name().toStdString();
    EXPECT_TRUE(controller.sceneView(0)->isLoading());

    held.release(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isPicture(look()); }, generousWaitMs))
        << "seen " << seen.name().toStdString();
    EXPECT_FALSE(controller.sceneView(0)->isLoading());

    controller.shutdown();
    SceneLibrary::setDecodeGateForTesting({});
    held.release(1000);
    QThreadPool::globalInstance()->waitForDone();
    ResourceLocator::setRootForTesting(QString());
}

} // namespace
