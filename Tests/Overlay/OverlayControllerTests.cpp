// The overlay controller against fake screens and windows: rebuilds, applies,
// levels, ordering, pause and resume, thunder, the fallback without a
// compositor, and the scene picture kept across a rebuild.
#include "FakeOverlayPlatform.h"
#include "support/FakeScheduler.h"

#include "Tarvo/Overlay/OverlayController.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Overlay/SceneRenderView.h"
#include "Tarvo/Overlay/WeatherRenderView.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include "platform/layers/MediaClock.h"
#include "support/Patience.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

constexpr int Desktop = FakeOverlayPlatform::DesktopLevel;

// Each test starts with one 1440 x 900 screen, a fake clock and a controller that has been told of
// no state yet. Windows appear only once the test calls rebuildWindows() or apply().
class OverlayControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the controller exists, so nothing it builds can read the media clock
        // before the fake one is in place.
        MediaClock::setClock(&clock);
        platform.addScreen(QRectF(0, 0, 1440, 900));
        controller = std::make_unique<OverlayController>(platform, scenes, scheduler);
        controller->setOnThunder([this] { ++thunder; });
    }
    void TearDown() override
    {
        // The controller goes first, while the fake clock is still installed and the platform is
        // alive: the surfaces it owns write to the platform's count as they die. Only then is the
        // pointer to this fixture's clock withdrawn.
        controller.reset();
        MediaClock::setClock(nullptr);
    }

    // Fields other than these two keep their defaults, so two calls with the same effect compare
    // equal and a test can change just the field it is about.
    static OverlayState shown(EffectID effect = EffectID::snow)
    {
        OverlayState state;
        state.enabled = true;
        state.effect = effect;
        return state;
    }
    // The cast holds because the fake platform makes nothing but FakeSurface. The reference lasts
    // only until the windows are next rebuilt or shut down, so tests call this again afterwards.
    FakeSurface& scene(int i) const { return static_cast<FakeSurface&>(*controller->sceneWindow(i)); }
    FakeSurface& weather(int i) const { return static_cast<FakeSurface&>(*controller->weatherWindow(i)); }

    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeOverlayPlatform platform;
    SceneLibrary scenes;
    std::unique_ptr<OverlayController> controller;
    int thunder = 0;
};

TEST_F(OverlayControllerTest, MakesNoWindowsUntilTheFirstRebuild)
{
    EXPECT_EQ(controller->screenCount(), 0);
    EXPECT_EQ(controller->state(), OverlayState());
    EXPECT_EQ(platform.alive, 0);
}

TEST_F(OverlayControllerTest, WithoutScreensApplyOnlyStores)
{
    // Removes the screen SetUp added. With none left, both calls must cope with an empty list, and
    // the state must still be remembered.
    platform.screenList.clear();
    controller->rebuildWindows();
    controller->apply(shown());
    EXPECT_EQ(controller->screenCount(), 0);
    EXPECT_EQ(platform.alive, 0);
    EXPECT_EQ(controller->state(), shown());
}

TEST_F(OverlayControllerTest, RebuildMakesAPairPerScreenAtTheirLevels)
{
    platform.addScreen(QRectF(1440, 0, 1920, 1080));
    controller->apply(shown());   // two screens now, none built: this rebuilds
    ASSERT_EQ(controller->screenCount(), 2);
    // Two screens times a scene and a weather window.
    EXPECT_EQ(platform.alive, 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(scene(i).title(), QStringLiteral("Tarvo Scene"));
        EXPECT_EQ(scene(i).level(), Desktop + 1);
        EXPECT_EQ(weather(i).title(), QStringLiteral("Tarvo Weather"));
        EXPECT_EQ(weather(i).level(), 3);
        EXPECT_TRUE(scene(i).isOrderedIn());
        EXPECT_TRUE(weather(i).isOrderedIn());
        // The views are laid out at their screen's size: the effect is built.
        EXPECT_EQ(controller->weatherView(i)->emitters().size(), 1u);
        EXPECT_EQ(controller->sceneView(i)->layer()->superlayer(), scene(i).rootLayer().get());
        EXPECT_EQ(controller->weatherView(i)->layer()->superlayer(), weather(i).rootLayer().get());
    }
    // The second screen is the one checked, as its size differs from the first: a layout that used
    // screen 0 for both would give 1440 x 900.
    EXPECT_EQ(controller->weatherView(1)->emitterContainer()->bounds().size(), QSizeF(1920, 1080));
    EXPECT_DOUBLE_EQ(weather(0).frameInterval, 1.0 / 30.0);
    controller->apply(shown(EffectID::rain)); // a streak is about a frame's fall at 30
    EXPECT_DOUBLE_EQ(weather(0).frameInterval, 1.0 / 30.0);
    controller->apply(shown(EffectID::storm)); // and its lightning is drawn at the same rate
    EXPECT_DOUBLE_EQ(weather(1).frameInterval, 1.0 / 30.0);
    OverlayState mist = shown(EffectID::mist);
    controller->apply(mist);   // slow drifters need fewer frames
    EXPECT_DOUBLE_EQ(weather(1).frameInterval, 1.0 / 20.0);
    controller->apply(shown(EffectID::fireflies)); // under a pixel a frame at 15
    EXPECT_DOUBLE_EQ(weather(0).frameInterval, 1.0 / 15.0);
    controller->apply(shown(EffectID::clear)); // faint dust, a few points a second
    EXPECT_DOUBLE_EQ(weather(1).frameInterval, 1.0);
    // Every scene window is ordered in before any weather window.
    const QStringList fronts = platform.log.filter(QStringLiteral("front"));
    // Each screen's scene is made before its weather, giving serials 0 and 1, then 2 and 3. The
    // match is exact, so it also proves that the later applies above, which only changed the
    // effect, did not order windows that were already in to the front again.
    EXPECT_EQ(fronts, (QStringList{QStringLiteral("front Tarvo Scene #0"), QStringLiteral("front Tarvo Scene #2"),
                          QStringLiteral("front Tarvo Weather #1"), QStringLiteral("front Tarvo Weather #3")}));
}

TEST_F(OverlayControllerTest, AChangedScreenCountRebuildsWithTheNewState)
{
    controller->rebuildWindows();
    controller->apply(shown());
    const int before = scene(0).serial();
    platform.addScreen(QRectF(1440, 0, 800, 600));
    OverlayState rain = shown(EffectID::rain);
    controller->apply(rain);
    ASSERT_EQ(controller->screenCount(), 2);
    // Serials are compared because a new window may be given the address of a freed one. Six
    // windows have been made by now, and the four alive show that the first pair was destroyed.
    EXPECT_NE(scene(0).serial(), before);
    EXPECT_EQ(platform.alive, 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(controller->weatherView(i)->state(), rain);
        EXPECT_EQ(controller->weatherView(i)->fieldConfiguration()->effect, EffectID::rain);
    }
    // The count check works downwards too: two pairs on one screen are replaced by a single pair.
    platform.screenList.pop_back();
    controller->apply(rain);
    EXPECT_EQ(controller->screenCount(), 1);
    EXPECT_EQ(platform.alive, 2);
}

TEST_F(OverlayControllerTest, DisabledOrdersEverythingOutButTheViewsStillHear)
{
    controller->rebuildWindows();
    controller->apply(shown());
    OverlayState off = shown();
    off.enabled = false;
    controller->apply(off);
    EXPECT_FALSE(scene(0).isOrderedIn());
    EXPECT_FALSE(weather(0).isOrderedIn());
    EXPECT_TRUE(controller->sceneView(0)->isHidden());
    EXPECT_TRUE(controller->weatherView(0)->isHidden());
    // The views are handed the disabled state as well, rather than being left holding the last
    // enabled one.
    EXPECT_EQ(controller->weatherView(0)->state(), off);
}

TEST_F(OverlayControllerTest, DesktopModeHidesOnlyTheScene)
{
    controller->rebuildWindows();
    OverlayState desktop = shown();
    desktop.backgroundMode = BackgroundMode::desktop;
    controller->apply(desktop);
    EXPECT_FALSE(scene(0).isOrderedIn());
    EXPECT_TRUE(weather(0).isOrderedIn());
    controller->rebuildWindows();   // a rebuild in desktop mode orders only the weather in
    EXPECT_FALSE(scene(0).isOrderedIn());
    EXPECT_TRUE(weather(0).isOrderedIn());
}

TEST_F(OverlayControllerTest, DesktopOnlyMovesTheWeatherWindowInPlace)
{
    controller->rebuildWindows();
    controller->apply(shown());
    // This pointer stays good across the applies because they move the window rather than replace
    // it, which the serial check confirms. After the rebuild further down it would dangle, so
    // weather(0) is fetched afresh there.
    FakeSurface* window = &weather(0);
    const int serial = window->serial();
    OverlayState behind = shown();
    behind.desktopOnly = true;
    controller->apply(behind);
    EXPECT_EQ(weather(0).serial(), serial);
    // That is -998, one above the scene window at -999, so the weather still covers the picture
    // while both sit near the desktop.
    EXPECT_EQ(window->level(), Desktop + 2);
    EXPECT_TRUE(window->isOrderedIn());
    controller->apply(behind);
    // Three applies, one call: the first found the window already at 3, the second moved it to
    // -998, and the third had nothing to change.
    EXPECT_EQ(window->levelChanges, 1);   // set only when it differs
    controller->rebuildWindows();
    EXPECT_EQ(weather(0).level(), Desktop + 2);
    // A new surface starts counting at zero, so the level must have come through makeSurface().
    EXPECT_EQ(weather(0).levelChanges, 0);   // made there directly
}

TEST_F(OverlayControllerTest, PauseFreezesAndHidesResumeCatchesUp)
{
    controller->rebuildWindows();
    controller->apply(shown());
    controller->pause();
    // Pauses do not nest: the single resume() below undoes both.
    controller->pause();   // no further effect
    EXPECT_TRUE(controller->isPaused());
    EXPECT_FALSE(scene(0).isOrderedIn());
    EXPECT_FALSE(weather(0).isOrderedIn());
    EXPECT_EQ(controller->sceneView(0)->layer()->speed(), 0.0);
    EXPECT_EQ(controller->weatherView(0)->layer()->speed(), 0.0);

    OverlayState rain = shown(EffectID::rain);
    controller->apply(rain);   // stored, nothing on screen changes
    EXPECT_EQ(controller->state(), rain);
    EXPECT_FALSE(weather(0).isOrderedIn());
    // The controller and its view disagree on purpose here. The controller holds the newest state,
    // while the frozen view keeps the one it was paused with.
    EXPECT_EQ(controller->weatherView(0)->state().effect, EffectID::snow);

    controller->rebuildWindows();   // windows made while paused stay out
    EXPECT_FALSE(scene(0).isOrderedIn());
    EXPECT_FALSE(weather(0).isOrderedIn());

    controller->resume();
    EXPECT_FALSE(controller->isPaused());
    EXPECT_TRUE(scene(0).isOrderedIn());
    EXPECT_TRUE(weather(0).isOrderedIn());
    EXPECT_EQ(controller->weatherView(0)->layer()->speed(), 1.0);
    EXPECT_EQ(controller->weatherView(0)->state(), rain);
    const int logged = int(platform.log.size());
    controller->resume();   // without a pause: nothing
    // An unchanged log length means no window was ordered in or out, not even to where it already
    // was.
    EXPECT_EQ(int(platform.log.size()), logged);
}

TEST_F(OverlayControllerTest, EveryScreensLightningThundersButNotWhilePaused)
{
    platform.addScreen(QRectF(1440, 0, 1440, 900));
    controller->rebuildWindows();
    controller->apply(shown(EffectID::storm));
    EXPECT_EQ(thunder, 2);   // each screen flashes at once
    // Then each on its own schedule, every 6 to 15 s: once or twice in 15 s.
    scheduler.advance(15.0);
    // Two flashes came with the apply. Gaps of at most 15 s add at least one per screen, making 4;
    // gaps of at least 6 s allow two (at 6 and 12 s, a third needing 18), making 6.
    EXPECT_GE(thunder, 4);
    EXPECT_LE(thunder, 6);

    controller->pause();
    const int beforeSleep = thunder;
    // Forty times the longest gap, so a schedule left running would certainly have been heard.
    scheduler.advance(600.0);
    EXPECT_EQ(thunder, beforeSleep);   // no thunder while the screens sleep
    controller->resume();
    EXPECT_TRUE(controller->weatherView(0)->isFlashScheduled());
    EXPECT_TRUE(controller->weatherView(1)->isFlashScheduled());
    scheduler.advance(15.0);
    // One or two flashes for each of the two screens, counted from the total before the pause.
    EXPECT_GE(thunder, beforeSleep + 2);
    EXPECT_LE(thunder, beforeSleep + 4);
}

TEST_F(OverlayControllerTest, WithoutACompositorTheWeatherIsDrawnInTheSceneWindow)
{
    // Set before the rebuild, because changing the flag by itself sends no notification.
    platform.translucent = false;
    controller->rebuildWindows();
    controller->apply(shown());
    EXPECT_TRUE(controller->drawsWeatherInSceneWindows());
    EXPECT_TRUE(scene(0).isOrderedIn());
    EXPECT_FALSE(weather(0).isOrderedIn());
    const auto& subs = scene(0).rootLayer()->sublayers();
    // Both views share one root layer here, and their order decides which is drawn on top.
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0], controller->sceneView(0)->layer());
    EXPECT_EQ(subs[1], controller->weatherView(0)->layer());   // above the picture
    EXPECT_EQ(controller->weatherView(0)->emitters().size(), 1u);

    // A compositor starting moves the weather back to its own window.
    platform.translucent = true;
    // Checks that the controller registered its handler; calling an empty std::function would
    // throw.
    ASSERT_TRUE(platform.onTranslucencyChanged);
    platform.onTranslucencyChanged();
    EXPECT_FALSE(controller->drawsWeatherInSceneWindows());
    EXPECT_TRUE(weather(0).isOrderedIn());
    EXPECT_EQ(controller->weatherView(0)->layer()->superlayer(), weather(0).rootLayer().get());
}

TEST_F(OverlayControllerTest, ResizedWindowsLayOutTheirViews)
{
    controller->rebuildWindows();
    controller->apply(shown());
    // Reaches the view only through the resize callback, so this also proves that the controller
    // registered one on each window of the pair.
    weather(0).resize(QSizeF(1280, 800));
    EXPECT_EQ(controller->weatherView(0)->fieldConfiguration()->size, QSizeF(1280, 800));
    scene(0).resize(QSizeF(1280, 800));
    EXPECT_EQ(controller->sceneView(0)->layer()->bounds().size(), QSizeF(1280, 800));
}

TEST_F(OverlayControllerTest, ShutdownDropsEverythingALaterApplyRebuilds)
{
    controller->rebuildWindows();
    controller->apply(shown());
    controller->shutdown();
    EXPECT_EQ(controller->screenCount(), 0);
    EXPECT_EQ(platform.alive, 0);
    // A surface's destructor logs nothing, so this entry shows the window was explicitly ordered
    // out before it was destroyed.
    EXPECT_TRUE(platform.log.endsWith(QStringLiteral("out Tarvo Weather #1")));
    // No windows against one screen is a changed count, so apply() rebuilds without an explicit
    // rebuildWindows().
    controller->apply(shown());
    EXPECT_EQ(controller->screenCount(), 1);
    EXPECT_TRUE(weather(0).isOrderedIn());
}

TEST_F(OverlayControllerTest, ARebuildKeepsThePictureOnScreenAndFitsItAgainForANewSize)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Scenes")));
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root.path() + QStringLiteral("/Scenes/winter-cabin.jpg"), "JPEG"));
    // Set before any state is applied, so the scene is looked up in the temporary folder, where
    // this one picture is the only file.
    ResourceLocator::setRootForTesting(root.path());

    controller->rebuildWindows();
    controller->apply(shown(EffectID::clear));
    // Loading finishes later, so the test keeps the event loop running until the view reports a
    // scene.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->sceneView(0)->loadedScene().has_value(); }, generousWaitMs));
    // The key identifies the image data: copies share it, while a picture decoded or scaled again
    // gets a new one. An equal key after a rebuild therefore means the very same image was carried
    // over.
    const qint64 first = controller->sceneView(0)->backgroundLayer()->contents().cacheKey();

    // The same screen (say the compositor came or went): the same picture at once.
    controller->rebuildWindows();
    EXPECT_EQ(controller->sceneView(0)->loadedScene(), SceneID::winterCabin);
    EXPECT_EQ(controller->sceneView(0)->backgroundLayer()->contents().cacheKey(), first);
    EXPECT_FALSE(controller->sceneView(0)->isLoading());
    // The kept picture must simply be there, with no fade that would show as a flicker.
    EXPECT_FALSE(controller->sceneView(0)->backgroundLayer()->hasAnimations());

    // Another size: the old picture meanwhile, then one fitted to it.
    platform.screenList[0].frame = QRectF(0, 0, 1280, 1024);
    // Called directly because the screen count is still one, so a change in count cannot trigger
    // the rebuild.
    controller->rebuildWindows();
    EXPECT_EQ(controller->sceneView(0)->backgroundLayer()->contents().cacheKey(), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->sceneView(0)->isLoading(); }, generousWaitMs));
    // The file is 640 x 400, a ratio of 1.6, and the screen's is 1.25, so an exact match means the
    // picture was fitted to the new screen and not just scaled evenly.
    EXPECT_EQ(controller->sceneView(0)->backgroundLayer()->contents().size(), QSize(1280, 1024));
    EXPECT_FALSE(controller->sceneView(0)->backgroundLayer()->hasAnimations());

    ResourceLocator::setRootForTesting(QString());
}

} // namespace
