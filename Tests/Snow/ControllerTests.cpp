#include "FakeSnowPlatform.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/DockSnow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Snow/WindowSnowView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        auto owned = std::make_unique<FakeSnowPlatform>();
        platform = owned.get();
        controller = std::make_unique<WindowSnowController>(std::move(owned));
    }

    void snow(bool desktopOnly = false, double intensity = 1.0)
    {
        controller->update(true, desktopOnly, EffectID::snow, intensity, false);
    }

    // Runs frames of 1/60 s; returns the number of ticks they ran.
    quint64 frames(int count)
    {
        const quint64 before = controller->ticks();
        for (int i = 0; i < count; ++i) {
            platform->time += 1.0 / 60.0;
            controller->sample();
        }
        return controller->ticks() - before;
    }

    WindowSnowView& view(size_t i = 0) const { return *controller->views().at(i); }

    FakeSnowPlatform* platform = nullptr;
    std::unique_ptr<WindowSnowController> controller;
};

} // namespace

TEST_F(ControllerFixture, StartsAndStopsWithTheSnow)
{
    controller->update(true, false, EffectID::rain, 1, false);
    EXPECT_FALSE(controller->isTimerActive());
    EXPECT_TRUE(controller->views().empty());

    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    EXPECT_TRUE(controller->isTimerActive());
    ASSERT_EQ(controller->views().size(), 1u);
    EXPECT_TRUE(controller->window(0)->isOrderedIn());
    EXPECT_TRUE(controller->wallpaperWindow(0)->isOrderedIn());
    EXPECT_EQ(controller->window(0)->title(), QStringLiteral("Tarvo Snow"));
    EXPECT_EQ(controller->wallpaperWindow(0)->title(), QStringLiteral("Tarvo Winter Ground"));
    // The first sample ticks at once: the ground and the window's cap.
    EXPECT_EQ(view().geometry().size(), 2u);
    EXPECT_DOUBLE_EQ(controller->depth().at(5), 0.5544);
    frames(60);
    EXPECT_GT(controller->floorDepth(), 0.25);

    // Rain: everything goes, the ground starts over.
    controller->update(true, false, EffectID::rain, 1, false);
    EXPECT_FALSE(controller->isTimerActive());
    EXPECT_TRUE(controller->depth().empty());
    EXPECT_DOUBLE_EQ(controller->floorDepth(), 0.25);
    EXPECT_TRUE(view().caps().empty());
    EXPECT_FALSE(controller->window(0)->isOrderedIn());
    EXPECT_FALSE(controller->wallpaperWindow(0)->isOrderedIn());
    snow();
    EXPECT_DOUBLE_EQ(controller->depth().at(5), 0.5544);
}

namespace {

struct CountedToys final : WinterToysHook
{
    void setVisibility(const Visibility&) override {}
    void setLedges(const std::vector<Ledge>&) override {}
    void update(double, double, double, bool) override {}
    void advance(double) override {}
    void stop() override {}
};

} // namespace

TEST_F(ControllerFixture, ToysComeAfterTheWindowsOneScreenATick)
{
    platform->screenList = {{Rect(0, 0, 1000, 800), 60}, {Rect(1000, 0, 1000, 800), 60}};
    std::vector<WindowSnowView*> made;
    controller->setToysFactory([&made](WindowSnowView& v) -> std::unique_ptr<WinterToysHook> {
        made.push_back(&v);
        return std::make_unique<CountedToys>();
    });
    snow();
    ASSERT_EQ(controller->views().size(), 2u);
    EXPECT_TRUE(made.empty());   // not in the turn that made the windows

    // Accumulating ticks come every 0.12 s: 8 frames of 1/60 s apart.
    frames(8);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], &view(0));
    frames(8);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1], &view(1));
    frames(60);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_NE(view(0).toys(), nullptr);
    EXPECT_NE(view(1).toys(), nullptr);
}

TEST_F(ControllerFixture, PausingKeepsTheDepths)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    frames(120);
    const auto depths = controller->depth();
    const double floor = controller->floorDepth();
    controller->setPaused(true);
    EXPECT_FALSE(controller->isTimerActive());
    EXPECT_FALSE(controller->window(0)->isOrderedIn());
    platform->time += 600;
    controller->setPaused(false);
    EXPECT_TRUE(controller->isTimerActive());
    // The first tick after the wake grows them once more.
    EXPECT_NEAR(controller->depth().at(5), depths.at(5) + 0.0044, 1e-12);
    EXPECT_GT(controller->floorDepth(), floor);
}

TEST_F(ControllerFixture, IdleTicksOnlyOnTheAccumulationSchedule)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    const double floor = controller->floorDepth();
    // 0.12 s between ticks is 8 frames at 60 Hz: 72 frames hold 9 ticks.
    EXPECT_EQ(frames(72), 9u);
    EXPECT_NEAR(controller->floorDepth(), floor + 9 * 0.002, 1e-12);
    EXPECT_NEAR(controller->depth().at(5), 0.5544 + 9 * 0.0044, 1e-12);
    EXPECT_EQ(platform->windowReads, 10);
}

TEST_F(ControllerFixture, DragAndRelease)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    frames(3);
    // Pressed and held still: the press ticks once, then only accumulation.
    platform->pointerState = {Point{300, 390}, true, true};
    EXPECT_EQ(frames(1), 1u);
    EXPECT_EQ(frames(16), 2u);
    // Each move ticks, and the window's cap follows the window without
    // its path being rebuilt.
    const quint64 builds = view().pathBuilds();
    for (int i = 1; i <= 5; ++i) {
        platform->pointerState.location = Point{300.0 + 3 * i, 390};
        platform->windowList = {FakeSnowPlatform::window(5, Rect(100 + 3 * i, 100, 400, 300))};
        EXPECT_EQ(frames(1), 1u);
    }
    EXPECT_EQ(view().capOrigin(5), QPointF(115, 400));
    // At most one accumulating tick fell among them (the ground and the cap).
    EXPECT_LE(view().pathBuilds(), builds + 2);
    // Released: a tick at once, then geometry at 30 Hz for 0.4 s.
    platform->pointerState = {Point{315, 390}, false, false};
    EXPECT_EQ(frames(1), 1u);
    const quint64 fast = frames(24);
    EXPECT_GE(fast, 11u);
    EXPECT_LE(fast, 13u);
    // Then back to 0.12 s.
    EXPECT_EQ(frames(24), 3u);
}

TEST_F(ControllerFixture, UnchangedGeometryTicksRedrawNothing)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    const quint64 builds = view().pathBuilds();
    controller->tick(platform->time + 0.01, false, std::nullopt);
    EXPECT_EQ(view().pathBuilds(), builds);
}

TEST_F(ControllerFixture, DesktopOnly)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    platform->dock = Rect(100, 0, 800, 60);
    snow(true);
    EXPECT_FALSE(controller->window(0)->isOrderedIn());
    EXPECT_TRUE(controller->wallpaperWindow(0)->isOrderedIn());
    frames(60);
    EXPECT_EQ(platform->windowReads, 0);
    EXPECT_EQ(platform->dockReads, 0);
    EXPECT_FALSE(controller->dockSnow().isRunning());
    ASSERT_EQ(view().geometry().size(), 1u);
    EXPECT_EQ(view().geometry()[0].id, 0u);
    // Leaving it shows the caps on the next frame, which accumulates.
    snow(false);
    EXPECT_TRUE(controller->window(0)->isOrderedIn());
    EXPECT_EQ(frames(1), 1u);
    EXPECT_EQ(view().geometry().size(), 2u);
    EXPECT_TRUE(controller->dockSnow().isRunning());
}

TEST_F(ControllerFixture, AWindowOnTwoScreensGrowsOnce)
{
    platform->screenList = {{Rect(0, 0, 1000, 800), 60}, {Rect(1000, 0, 1000, 800), 60}};
    platform->windowList = {FakeSnowPlatform::window(5, Rect(700, 100, 600, 300))};
    snow();
    frames(80);
    ASSERT_EQ(controller->views().size(), 2u);
    const SnowCap& left = view(0).geometry().at(1);
    const SnowCap& right = view(1).geometry().at(1);
    EXPECT_EQ(left.depth, right.depth);
    EXPECT_NEAR(left.depth, 0.5544 + 10 * 0.0044, 1e-12);
    EXPECT_EQ(left.segments.back().maxX(), 1000);
    EXPECT_EQ(right.segments.front().minX(), 0);
}

TEST_F(ControllerFixture, FullScreenAndVanishedWindows)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300)),
                            FakeSnowPlatform::window(6, Rect(0, 0, 999, 799))};
    snow();
    EXPECT_FALSE(controller->depth().contains(6));
    EXPECT_EQ(view().geometry().size(), 2u);
    platform->windowList = {FakeSnowPlatform::window(6, Rect(0, 0, 999, 799))};
    frames(8);
    EXPECT_FALSE(controller->depth().contains(5));
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    frames(8);
    EXPECT_DOUBLE_EQ(controller->depth().at(5), 0.5544);
}

TEST_F(ControllerFixture, NoFramesWhileEverySurfaceSteppedAside)
{
    // Two screens; a full-screen window takes the caps off one, then off
    // both: only then do the frames stop. The snow lies as it was and grows
    // on once a screen is back; in desktop-only mode the ground decides.
    platform->screenList = {{Rect(0, 0, 1000, 800), 60}, {Rect(1000, 0, 1000, 800), 60}};
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    frames(60);
    ASSERT_TRUE(controller->isTimerActive());
    const double depth = controller->depth().at(5);

    platform->occluded = {controller->window(0)};
    platform->occlusionChanged();
    EXPECT_TRUE(controller->isTimerActive()) << "the other screen still shows its caps";

    platform->occluded = {controller->window(0), controller->window(1)};
    platform->occlusionChanged();
    EXPECT_TRUE(controller->isHeld());
    EXPECT_FALSE(controller->isTimerActive());
    // An apply while held keeps it held.
    snow();
    EXPECT_FALSE(controller->isTimerActive());
    EXPECT_DOUBLE_EQ(controller->depth().at(5), depth);

    platform->occluded = {controller->window(1)};
    platform->occlusionChanged();
    EXPECT_FALSE(controller->isHeld());
    EXPECT_TRUE(controller->isTimerActive());
    platform->time += 10.0;
    frames(60);
    EXPECT_GT(controller->depth().at(5), depth);

    // Desktop only: the caps are ordered out; the ground windows count.
    snow(true);
    platform->occluded = {controller->window(0), controller->window(1)};
    platform->occlusionChanged();
    EXPECT_TRUE(controller->isTimerActive());
    platform->occluded = {controller->wallpaperWindow(0), controller->wallpaperWindow(1)};
    platform->occlusionChanged();
    EXPECT_FALSE(controller->isTimerActive());

    // New windows after a screen change start unheld.
    platform->screenList = {{Rect(0, 0, 1200, 800), 60}};
    platform->occluded.clear();
    controller->refreshScreens();
    EXPECT_FALSE(controller->isHeld());
    EXPECT_TRUE(controller->isTimerActive());
}

TEST_F(ControllerFixture, NoTimerWhenTheSurfacesAreKeptOffFromTheStart)
{
    // No compositor: every snow window is held back the moment it is ordered
    // in, before any change is reported. The snow world must not start its
    // frames at all, in either mode, and must start them once one is let go.
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    platform->everything = true;
    snow();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(controller->isHeld());
    EXPECT_FALSE(controller->isTimerActive());
    const quint64 ticks = controller->ticks();
    snow(true);
    EXPECT_FALSE(controller->isTimerActive());
    snow();
    EXPECT_FALSE(controller->isTimerActive());
    controller->setPaused(true);
    controller->setPaused(false);
    EXPECT_FALSE(controller->isTimerActive());
    EXPECT_EQ(controller->ticks(), ticks);

    // A compositor starts.
    platform->everything = false;
    platform->occlusionChanged();
    EXPECT_FALSE(controller->isHeld());
    EXPECT_TRUE(controller->isTimerActive());
    EXPECT_GT(controller->ticks(), ticks);
}

TEST_F(ControllerFixture, TimerRunsAtTheSnowsFrameRateOnAnyScreen)
{
    // A fast screen does not make the snow sample faster than it is drawn.
    platform->screenList = {{Rect(0, 0, 1000, 800), 60}, {Rect(1000, 0, 1000, 800), 144}};
    snow();
    EXPECT_EQ(controller->timerInterval(), 33);
    controller->stopTimer();
    platform->screenList = {{Rect(0, 0, 1000, 800), 30}};
    controller->setPaused(false);
    EXPECT_EQ(controller->timerInterval(), 33);
}

TEST_F(ControllerFixture, ScreensChangedWhileTheSnowWasOff)
{
    snow();
    controller->update(true, false, EffectID::rain, 1, false);
    // Same number of screens, another size: the old windows must not stay.
    platform->screenList = {{Rect(0, 0, 1920, 1080), 60}};
    controller->refreshScreens();
    snow();
    ASSERT_EQ(controller->views().size(), 1u);
    EXPECT_EQ(view().frame(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(view().geometry().at(0).segments.at(0).width(), 1920);
    EXPECT_EQ(controller->window(0)->frame().size(), QSizeF(1920, 1080));
}

TEST_F(ControllerFixture, BrushRunsOnlyWithTheButtonUp)
{
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    frames(8);
    platform->pointerState = {Point{200, 405}, true, true};
    frames(1);
    platform->pointerState.location = Point{300, 405};
    frames(1);
    EXPECT_TRUE(view().brushes().empty());
    EXPECT_FALSE(view().previous().has_value());
    platform->pointerState = {Point{200, 405}, false, false};
    frames(1);
    platform->pointerState.location = Point{300, 405};
    frames(1);
    EXPECT_TRUE(view().brushes().contains(5));
}

TEST_F(ControllerFixture, DockSnowFollowsTheDock)
{
    platform->dock = Rect(100, 0, 800, 70);
    snow();
    DockSnow& dock = controller->dockSnow();
    EXPECT_TRUE(dock.isRunning());
    ASSERT_NE(dock.window(), nullptr);
    EXPECT_TRUE(dock.window()->isOrderedIn());
    EXPECT_EQ(dock.window()->title(), QStringLiteral("Tarvo Dock Snow"));
    EXPECT_EQ(dock.currentFrame(), Rect(100, 0, 800, 70));

    // Hovering across the mound (its base at y 56 + 12) brushes it and
    // throws at most 3 chips; a held button never brushes.
    dock.sample(Point{300, 70}, 200.0, true);
    dock.sample(Point{400, 70}, 200.016, true);
    ASSERT_TRUE(dock.brush().has_value());
    EXPECT_LE(dock.chipCount(), 3);
    EXPECT_GT(dock.chipCount(), 0);
    SnowBrush before = *dock.brush();
    dock.sample(Point{500, 70}, 200.03, false);
    dock.sample(Point{600, 70}, 200.04, false);
    EXPECT_DOUBLE_EQ(dock.brush()->remaining(600 - 500, 200.04), 1.0);

    // Regrown completely, the next refresh drops the brush.
    platform->time = 200 + 40;
    dock.refresh();
    EXPECT_FALSE(dock.brush().has_value());

    // No dock any more: the strip goes once the frame is read again.
    platform->dock.reset();
    platform->time += 0.5;
    dock.refresh();
    EXPECT_FALSE(dock.window()->isOrderedIn());
    (void)before;
}

TEST_F(ControllerFixture, ABriskTitleBarDragThrowsTheSnow)
{
    controller->setAvalancheEnabled(true);
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    frames(8);
    const double depthBefore = controller->depth().at(5);
    // Pressed 10 pt below the window's top, then window and pointer move
    // 30 pt in one frame.
    platform->pointerState = {Point{300, 390}, true, true};
    frames(1);
    platform->pointerState.location = Point{330, 390};
    platform->windowList = {FakeSnowPlatform::window(5, Rect(130, 100, 400, 300))};
    frames(1);
    ASSERT_TRUE(controller->isAvalancheRunning());
    EXPECT_EQ(view().avalanche().grains().size(), size_t(WindowAvalanche::grainCount));
    EXPECT_NEAR(controller->depth().at(5), depthBefore - 0.18, 0.01);

    // Switching the avalanche off ends it; with the button still down the
    // same press cannot throw again.
    controller->setAvalancheEnabled(false);
    EXPECT_FALSE(controller->isAvalancheRunning());
    EXPECT_TRUE(view().avalanche().grains().empty());
    controller->setAvalancheEnabled(true);
    platform->pointerState.location = Point{360, 390};
    platform->windowList = {FakeSnowPlatform::window(5, Rect(160, 100, 400, 300))};
    frames(1);
    EXPECT_FALSE(controller->isAvalancheRunning());

    // Reduced motion: no throw at all.
    platform->pointerState = {Point{360, 390}, false, false};
    frames(2);
    controller->update(true, false, EffectID::snow, 1, true);
    platform->pointerState = {Point{360, 390}, true, true};
    frames(1);
    platform->pointerState.location = Point{390, 390};
    platform->windowList = {FakeSnowPlatform::window(5, Rect(190, 100, 400, 300))};
    frames(1);
    EXPECT_FALSE(controller->isAvalancheRunning());
}

TEST_F(ControllerFixture, ToysMoveOnEveryFrameAndLayOutOnTheAccumulationSchedule)
{
    struct CountingToys final : WinterToysHook
    {
        int* updates;
        std::vector<double>* advances;
        void setVisibility(const Visibility&) override {}
        void setLedges(const std::vector<Ledge>&) override {}
        void update(double, double, double, bool) override { ++*updates; }
        void advance(double now) override { advances->push_back(now); }
        void stop() override {}
    };
    int updates = 0;
    std::vector<double> advances;
    controller->setToysFactory([&](WindowSnowView&) {
        auto toys = std::make_unique<CountingToys>();
        toys->updates = &updates;
        toys->advances = &advances;
        return toys;
    });
    platform->windowList = {FakeSnowPlatform::window(5, Rect(100, 100, 400, 300))};
    snow();
    // The toys are made on an accumulating tick after the windows.
    for (int i = 0; i < 64 && updates == 0; ++i)
        frames(1);
    ASSERT_EQ(updates, 1);
    updates = 0;
    advances.clear();
    frames(72);
    EXPECT_EQ(updates, 9);
    ASSERT_EQ(advances.size(), 72u);
    // Each frame at its own time.
    EXPECT_DOUBLE_EQ(advances.back(), platform->time);
    EXPECT_TRUE(std::is_sorted(advances.begin(), advances.end()));
}

TEST_F(ControllerFixture, GroundWindowIsABandOnTheWorkAreasBottomEdgeWhereverTheManagerPutsIt)
{
    platform->screenList = {{Rect(0, 0, 1920, 1080), 60, 44}};
    snow();
    OverlayWindow* ground = controller->wallpaperWindow(0);
    ASSERT_NE(ground, nullptr);
    // A band from the top of the bottom panel up, not the whole screen.
    EXPECT_EQ(ground->frame(), QRectF(0, 44, 1920, WindowSnowView::groundHeadroom));
    ASSERT_TRUE(view().caps().contains(0));
    EXPECT_EQ(view().caps().at(0)->superlayer(), view().groundLayer().get());

    // Where the ground's content lies on the desktop (global y-up): the
    // window's corner plus the place of the screen within it.
    const auto screenOrigin = [&] { return ground->frame().topLeft() + view().groundLayer()->frame().topLeft(); };
    EXPECT_EQ(screenOrigin(), QPointF(0, 0));

    // A manager that moves and shrinks the window (as KWin keeps a managed
    // window inside the work area) moves nothing on the screen.
    ground->setGeometry(ground->geometry().adjusted(0, -30, 0, -10));
    QCoreApplication::processEvents();
    EXPECT_EQ(screenOrigin(), QPointF(0, 0));

    // A panel that grows: the band follows the work area's bottom edge.
    platform->screenList = {{Rect(0, 0, 1920, 1080), 60, 60}};
    frames(10);
    EXPECT_EQ(ground->frame(), QRectF(0, 60, 1920, WindowSnowView::groundHeadroom));
    EXPECT_EQ(screenOrigin(), QPointF(0, 0));
}
