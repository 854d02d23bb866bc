// The yeti: its visits on a fake clock, the walk across the screen, the
// footprints and hiding.
#include "VisitorTestSupport.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Visitors/YetiController.h"
#include "platform/layers/AnimationCompletions.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/x11/WindowLevel.h"

#include <QFile>
#include <QThreadPool>

namespace {

class Yeti : public VisitorTest
{
protected:
    void SetUp() override
    {
        VisitorTest::SetUp();
        screens = {VisitorScreen{QRectF(0, 0, 1512, 982), QRectF(0, 0, 1512, 950)}};
    }

    // The footprints now in the strip: (x, y) of each print's sole.
    static std::vector<QPointF> prints(const YetiController& yeti)
    {
        std::vector<QPointF> result;
        if (!yeti.trail())
            return result;
        for (const LayerPtr& layer : yeti.trail()->rootLayer()->sublayers()) {
            const auto shape = std::dynamic_pointer_cast<ShapeLayer>(layer);
            if (!shape)
                continue;
            const QRectF box = shape->path().boundingRect();
            result.emplace_back(box.left() + 6.0, box.top() + 1.7);
        }
        return result;
    }
};

} // namespace

TEST_F(Yeti, FirstWalkComesAfterThreeMinutesFromOffScreenLeft)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    yeti.update(true, false);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(179.99);
    EXPECT_FALSE(yeti.panel());
    scheduler.advance(0.01);
    ASSERT_TRUE(yeti.panel());
    EXPECT_EQ(yeti.panel()->title(), QStringLiteral("Tarvo Yeti"));
    EXPECT_EQ(yeti.panel()->level(), WindowLevel::desktopIcon() - 2);
    EXPECT_EQ(yeti.panel()->frame(), QRectF(-135, 4, 135, 108));
    EXPECT_TRUE(yeti.panel()->isOrderedIn());
    ASSERT_TRUE(yeti.trail());
    EXPECT_EQ(yeti.trail()->title(), QStringLiteral("Tarvo Yeti Footprints"));
    EXPECT_EQ(yeti.trail()->level(), WindowLevel::desktopIcon());
    EXPECT_EQ(yeti.trail()->frame(), QRectF(0, 0, 1512, 18));
    // Below the ground snow (desktop icons - 1), the footprints above it.
    EXPECT_LT(yeti.panel()->level(), WindowLevel::desktopIcon() - 1);
    EXPECT_GT(yeti.trail()->level(), WindowLevel::desktopIcon() - 1);

    const LayerPtr sprite = yeti.panel()->rootLayer();
    EXPECT_EQ(sprite->contentsGravity(), Layer::ContentsGravity::ResizeAspect);
    // Kept at the pixels of this 1x screen, one to a point.
    EXPECT_EQ(sprite->contents().size(), QSize(135, 108));
    EXPECT_DOUBLE_EQ(sprite->contentsScale(), 1.0);
    EXPECT_EQ(qRed(sprite->contents().pixel(5, 5)), 0);

    // 24 frames a second: a second in, frame 24 shows (ticks come every
    // 0.033 s).
    scheduler.advance(1.05);
    EXPECT_EQ(qRed(yeti.panel()->rootLayer()->contents().pixel(5, 5)), 24);
    EXPECT_NEAR(yeti.panel()->frame().left(), -135 + 45.6 * 1.023, 1.0);
    EXPECT_EQ(yeti.panel()->frame().top(), 4.0);
}

TEST_F(Yeti, CrossingTakes36SecondsAndTheFootprintsLingerFourMore)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(180.0);
    ASSERT_TRUE(yeti.panel());
    const double start = clock.monotonicSeconds();
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !yeti.panel()->isOrderedIn(); }, 40.0, 0.033));
    EXPECT_NEAR(clock.monotonicSeconds() - start, (1512.0 + 135.0) / 45.6, 0.04);
    EXPECT_TRUE(yeti.trail()->isOrderedIn());

    ASSERT_TRUE(scheduler.advanceUntil([&] { return !yeti.panel(); }, 5.0, 0.01));
    EXPECT_NEAR(clock.monotonicSeconds() - start, 36.12 + 4.0, 0.05);
    EXPECT_FALSE(yeti.trail());

    // The next walk starts 180 s after the previous one started.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return yeti.panel() != nullptr; }, 200.0, 0.01));
    EXPECT_NEAR(clock.monotonicSeconds() - start, 180.0, 0.011);
}

TEST_F(Yeti, FootprintsAlternateRowsOneEveryStepInsideTheStrip)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(180.0);
    std::vector<QPointF> seen;
    ASSERT_TRUE(scheduler.advanceUntil(
        [&] {
            const auto now = prints(yeti);
            if (now.size() > seen.size())
                seen = now;
            return !yeti.panel()->isOrderedIn();
        },
        40.0, 0.033));

    // 5/6 s a step, 38 points of walking; the first two steps are laid
    // before footX reaches 8 and are skipped.
    ASSERT_GE(seen.size(), 38u);
    EXPECT_NEAR(seen.front().x(), -135.0 + 2 * 38.0 + 87.75, 1.6);
    EXPECT_DOUBLE_EQ(seen.front().y(), 5.5);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_DOUBLE_EQ(seen[i].y(), i % 2 == 0 ? 5.5 : 10.0) << i;
        const double gap = seen[i].x() - seen[i - 1].x();
        EXPECT_NEAR(gap, 38.0 + (i % 2 == 0 ? -2.7 : 2.7), 1.6) << i;
    }
    for (const QPointF& p : seen) {
        EXPECT_GE(p.x(), 8.0);
        EXPECT_LE(p.x(), 1512.0 - 8.0);
    }
    EXPECT_GT(seen.back().x(), 1512.0 - 8.0 - 40.0);
}

TEST_F(Yeti, AFootprintFadesOverEightSecondsAndThenGoes)
{
    LayerHost host;
    host.setRootLayer(Layer::create());
    const LayerPtr strip = host.rootLayer();
    YetiController::leavePrint(strip, 100.0, false);
    ASSERT_EQ(strip->sublayers().size(), 1u);
    const LayerPtr print = strip->sublayers().front();
    const double now = clock.monotonicSeconds();
    EXPECT_EQ(print->opacity(), 0.0);
    EXPECT_NEAR(print->presentationAt(now).opacity, 1.0, 1e-9);
    EXPECT_NEAR(print->presentationAt(now + 3.84).opacity, 0.9, 1e-9);
    EXPECT_NEAR(print->presentationAt(now + 7.99).opacity, 0.0, 0.01);
    // The toes point the way the yeti walks, on the far row.
    const QRectF box = std::dynamic_pointer_cast<ShapeLayer>(print)->path().boundingRect();
    EXPECT_NEAR(box.left(), 94.0, 1e-9);
    EXPECT_NEAR(box.right(), 106.8, 1e-9);
    EXPECT_NEAR(box.top(), 8.3, 1e-9);

    clock.advance(8.01);
    host.tick();
    AnimationCompletions::flush();
    EXPECT_TRUE(strip->sublayers().empty());
}

TEST_F(Yeti, HideRemovesBothWindowsAtOnceAndKeepsTheRhythm)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(190.0);
    ASSERT_TRUE(yeti.panel());
    yeti.hide();
    EXPECT_FALSE(yeti.panel());
    EXPECT_FALSE(yeti.trail());
    EXPECT_TRUE(yeti.isRunning());
    scheduler.advance(0.1);
    EXPECT_FALSE(yeti.panel());
    // The walk has ended; the next one comes at 360 s.
    scheduler.advance(169.8);
    EXPECT_FALSE(yeti.panel());
    scheduler.advance(0.2);
    EXPECT_TRUE(yeti.panel());
}

TEST_F(Yeti, ReducedMotionNeverShowsItAndCancelsAWalk)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, true);
    EXPECT_FALSE(yeti.isRunning());
    scheduler.advance(400.0);
    EXPECT_FALSE(yeti.panel());

    yeti.update(true, false);
    scheduler.advance(185.0);
    ASSERT_TRUE(yeti.panel());
    yeti.update(true, true);
    EXPECT_FALSE(yeti.panel());
    EXPECT_FALSE(yeti.trail());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(Yeti, ASheetOnePixelOffGivesNoYetiButTheLoopKeepsWaking)
{
    writeYeti(QSize(1600, 1025));
    EXPECT_TRUE(YetiController::loadFrames().isEmpty());
    YetiController yeti(environment());
    yeti.update(true, false);
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(180.0);
        EXPECT_FALSE(yeti.panel());
        EXPECT_EQ(scheduler.pendingCount(), 1);
    }
    // Frames are cut once: a good sheet arriving later is not read.
    writeYeti();
    scheduler.advance(180.0);
    EXPECT_FALSE(yeti.panel());
}

TEST_F(Yeti, SheetIsReadShortlyBeforeTheFirstWalk)
{
    const QString sheet = assets.path() + QStringLiteral("/Yeti/walk.png");
    {
        // Not at the start: gone until ten seconds before the walk, no yeti.
        writeYeti();
        YetiController yeti(environment());
        yeti.update(true, false);
        scheduler.advance(180.0 - YetiController::loadAhead - 0.5);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(QFile::remove(sheet));
        scheduler.advance(10.5);
        EXPECT_FALSE(yeti.panel());
        EXPECT_EQ(scheduler.pendingCount(), 1);
    }
    // Read on the thread pool ten seconds ahead; gone after that, it is no
    // longer needed.
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(180.0 - YetiController::loadAhead);
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(QFile::remove(sheet));
    scheduler.advance(YetiController::loadAhead);
    EXPECT_TRUE(yeti.panel());
}

TEST_F(Yeti, FramesAreCutForThePixelsOfTheScreenItWalksOn)
{
    writeYeti();
    // On a 2x screen the sheet's own 160 x 128 cells are drawn whole.
    screens.front().devicePixelRatio = 2.0;
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(180.0);
    ASSERT_TRUE(yeti.panel());
    const LayerPtr sprite = yeti.panel()->rootLayer();
    EXPECT_EQ(sprite->contents().size(), QSize(160, 128));
    EXPECT_NEAR(sprite->contentsScale(), 160.0 / 135.0, 1e-9);
}

TEST_F(Yeti, NoWalkOnAHiddenScreenAndAWalkUnderWayWaitsUntilItIsSeen)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);

    // The screen taken when the walk is due: none starts; the next comes
    // 180 s later.
    hideScreens({screens[0].frame});
    scheduler.advance(180.0);
    EXPECT_FALSE(yeti.panel());
    hideScreens({});
    scheduler.advance(179.99);
    EXPECT_FALSE(yeti.panel());
    scheduler.advance(0.01);
    ASSERT_TRUE(yeti.panel());
    const double started = clock.monotonicSeconds();
    scheduler.advance(10.0);

    // Taken mid-walk: the yeti stops where it is, nothing ticks.
    hideScreens({screens[0].frame});
    const double hiddenAt = clock.monotonicSeconds();
    scheduler.advance(0.04);
    ASSERT_TRUE(yeti.isWalkPaused());
    const QRectF stopped = yeti.panel()->frame();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(500.0);
    EXPECT_EQ(yeti.panel()->frame(), stopped);

    // Seen again, it walks on from there to beyond the right edge.
    hideScreens({});
    const double shownAt = clock.monotonicSeconds();
    EXPECT_FALSE(yeti.isWalkPaused());
    EXPECT_NEAR(yeti.panel()->frame().left(), stopped.left(), 2.0);
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !yeti.panel()->isOrderedIn(); }, 40.0, 0.033));
    EXPECT_NEAR(clock.monotonicSeconds() - started - (shownAt - hiddenAt), (1512.0 + 135.0) / 45.6, 0.1);
}

TEST_F(Yeti, HidingAPausedWalkEndsItAndKeepsTheRhythm)
{
    writeYeti();
    YetiController yeti(environment());
    yeti.update(true, false);
    scheduler.advance(190.0);
    ASSERT_TRUE(yeti.panel());
    hideScreens({screens[0].frame});
    scheduler.advance(0.04);
    ASSERT_TRUE(yeti.isWalkPaused());
    yeti.hide();
    EXPECT_FALSE(yeti.panel());
    EXPECT_FALSE(yeti.isWalkPaused());
    hideScreens({});
    // The next walk comes at 360 s.
    scheduler.advance(169.9);
    EXPECT_FALSE(yeti.panel());
    scheduler.advance(0.1);
    EXPECT_TRUE(yeti.panel());
}
