// The sleigh: its schedule on a fake clock, the flight's geometry, the
// snowball, the pixel hit test and when the panel takes clicks.
#include "VisitorTestSupport.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Visitors/SantaController.h"
#include "platform/layers/AnimationCompletions.h"
#include "platform/x11/WindowLevel.h"

#include <QFile>
#include <QThreadPool>

#include <cmath>
#include <numbers>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

class Santa : public VisitorTest
{
protected:
    // Runs until a flight's panel is on screen.
    bool untilPanelShows(SantaController& santa, double limit)
    {
        return scheduler.advanceUntil(
            [&] { return santa.panelWindow() && santa.panelWindow()->isOrderedIn(); }, limit, 0.033);
    }
};

} // namespace

TEST(SantaGeometry, FlightDurationIsClampedToNineToSeventeenSeconds)
{
    const struct
    {
        double width;
        double seconds;
    } cases[] = {{1440, (1440.0 + 230.0) / 135.0}, {800, 9.0}, {2560, 17.0}, {985, 9.0}, {1850, 15.4074}};
    for (const auto& c : cases)
        EXPECT_NEAR(SantaController::flightDuration(c.width), c.seconds, 1e-3) << c.width;
    EXPECT_NEAR(SantaController::flightDuration(1440), 12.37, 0.01);
}

TEST(SantaGeometry, BandSitsAtSeventyTwoPercentButAtLeast84PointsBelowTheTop)
{
    const QRectF tall = SantaController::flightBand(QRectF(0, 0, 1440, 925), QRectF(0, 0, 1440, 900));
    EXPECT_DOUBLE_EQ(tall.center().y(), 648.0);
    EXPECT_EQ(tall, QRectF(0, 550, 1440, 196));

    const QRectF low = SantaController::flightBand(QRectF(0, 0, 1440, 250), QRectF(0, 0, 1440, 250));
    EXPECT_DOUBLE_EQ(low.center().y(), 166.0);

    // The band spans the screen's full width, wherever the screen lies.
    const QRectF side = SantaController::flightBand(QRectF(1440, 100, 1920, 1080), QRectF(1440, 100, 1920, 1040));
    EXPECT_EQ(side.left(), 1440.0);
    EXPECT_EQ(side.width(), 1920.0);
    EXPECT_DOUBLE_EQ(side.center().y(), 100.0 + 0.72 * 1040.0);
}

TEST(SantaGeometry, SleighCrossesFromWhollyLeftToWhollyRightBobbingAndWobbling)
{
    const QRectF band(0, 550, 1440, 196);
    const double d = SantaController::flightDuration(1440);
    EXPECT_EQ(SantaController::sleighRect(band, 0, d, inf), QRectF(-230, 648, 230, 58));
    EXPECT_DOUBLE_EQ(SantaController::sleighRect(band, d, d, inf).left(), 1440.0);
    EXPECT_DOUBLE_EQ(SantaController::sleighRect(band, d / 2, d, inf).left(), 605.0);

    const double t = 1.8;
    const double bob = 648.0 + 13.0 * std::sin(0.87 * t);
    EXPECT_DOUBLE_EQ(SantaController::sleighRect(band, t, d, inf).top(), bob);
    // A quarter into the wobble the swing is at its height, damped by 3/4.
    EXPECT_NEAR(SantaController::sleighRect(band, t, d, 0.14).top(), bob + 7.0 * 0.75, 1e-9);
    EXPECT_NEAR(SantaController::sleighRect(band, t, d, 0.0).top(), bob, 1e-9);
    EXPECT_NEAR(SantaController::sleighRect(band, t, d, 0.56).top(), bob, 1e-9);
}

TEST(SantaGeometry, FramesRunAt24PerSecondAndLoopAfter67)
{
    EXPECT_EQ(SantaController::frameIndex(0.0), 0);
    EXPECT_EQ(SantaController::frameIndex(1.5 / 24.0), 1);
    EXPECT_EQ(SantaController::frameIndex(66.5 / 24.0), 66);
    EXPECT_EQ(SantaController::frameIndex(67.5 / 24.0), 0);
    EXPECT_EQ(SantaController::frameIndex(10.0), 240 % 67);
}

TEST(SantaHitTest, OnlyOpaquePixelsOfTheLeftmost135ColumnsAreTheSleigh)
{
    const QImage frame = sleighSheet().copy(0, 0, 460, 116);
    const QRectF art(0, 0, 230, 58);
    // Point (x, y) in points -> pixel (2x, 115 - 2y); rows 30-89 are drawn,
    // i.e. y from 13 to 42.
    const struct
    {
        QPointF point;
        bool sleigh;
        const char* what;
    } cases[] = {
        {{30, 30}, true, "opaque"},
        {{5, 30}, false, "alpha 140, under 0.55"},
        {{65, 30}, true, "alpha 141, over 0.55"},
        {{67.4, 30}, true, "column 134"},
        {{67.5, 30}, false, "column 135"},
        {{100, 30}, false, "opaque but right of the sleigh's columns"},
        {{30, 50}, false, "clear row above"},
        {{30, 5}, false, "clear row below"},
        {{-1, 30}, false, "left of the frame"},
        {{30, 58}, false, "on the frame's top edge"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SantaController::isSleigh(frame, art, c.point), c.sleigh) << c.what;

    // The frame drawn elsewhere in the panel (cut off at the left edge).
    EXPECT_TRUE(SantaController::isSleigh(frame, QRectF(-20, 3, 230, 58), QPointF(10, 33)));
    EXPECT_FALSE(SantaController::isSleigh(QImage(), art, QPointF(30, 30)));
}

TEST(SantaHitTest, AFrameKeptAtOnePixelAPointAnswersAsTheSheetsPixels)
{
    const QImage full = sleighSheet().copy(0, 0, 460, 116);
    const QImage kept = full.scaled(230, 58, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRectF art(-20, 3, 230, 58);
    // Every point in the middle of a pixel of the kept frame (the fixture's
    // body and its frame marker are the sleigh): the same answer, but in the column that holds the sheet's columns 134 and 135
    // (the last of the sleigh's and the first beyond), which counts whole.
    int sleigh = 0;
    for (int y = 0; y < 58; ++y) {
        for (int x = 0; x < 230; ++x) {
            const QPointF point(art.left() + x + 0.5, art.top() + y + 0.5);
            const bool answer = SantaController::isSleigh(kept, art, point);
            sleigh += answer ? 1 : 0;
            if (x == 67) {
                EXPECT_EQ(answer, y >= 13 && y < 43) << y;
                continue;
            }
            const bool body = y >= 13 && y < 43 && x >= 10 && x < 67;
            const bool marker = x < 8 && y >= 50;
            EXPECT_EQ(answer, body || marker) << x << ", " << y;
            EXPECT_EQ(answer, SantaController::isSleigh(full, art, point)) << x << ", " << y;
        }
    }
    EXPECT_EQ(sleigh, 30 * 58 + 8 * 8);
}

TEST_F(Santa, FliesEveryTwoMinutesStartToStart)
{
    writeSleigh();
    SantaController santa(environment());
    EXPECT_FALSE(santa.isPreview());
    santa.update(true, false);
    santa.update(true, false);
    EXPECT_TRUE(santa.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 1);

    scheduler.advance(119.99);
    EXPECT_FALSE(santa.isFlying());
    scheduler.advance(0.01);
    ASSERT_TRUE(santa.isFlying());
    const double started = clock.monotonicSeconds();
    EXPECT_EQ(santa.sparkleWindow()->title(), QStringLiteral("Tarvo Santa Sparkles"));
    EXPECT_EQ(santa.sparkleWindow()->level(), WindowLevel::desktop() + 2);
    EXPECT_TRUE(santa.sparkleWindow()->isOrderedIn());
    EXPECT_EQ(santa.panelWindow()->title(), QStringLiteral("Tarvo Santa"));
    EXPECT_EQ(santa.panelWindow()->level(), WindowLevel::desktopIcon() + 1);
    EXPECT_EQ(*santa.bandForTesting(), QRectF(0, 630 - 98, 1440, 196));
    // The sleigh starts wholly left of the screen: nothing to show yet.
    EXPECT_FALSE(santa.panelWindow()->isOrderedIn());

    // Midway the panel shows the sleigh, inside the band.
    scheduler.advance(6.0);
    ASSERT_TRUE(santa.panelWindow()->isOrderedIn());
    const QRectF panel = santa.panelWindow()->frame();
    EXPECT_EQ(panel.size(), QSizeF(230, 58));
    EXPECT_NEAR(panel.left(), -230.0 + 1670.0 * 6.0 / 12.3704, 5.0);
    // Sparkles trail behind it.
    EXPECT_GT(santa.sparkleWindow()->rootLayer()->sublayers().size(), 40u);

    // The sleigh leaves after 12.37 s; the sparkles stay 1.85 s more.
    scheduler.advance(6.37 + 0.04);
    ASSERT_TRUE(santa.isFlying());
    EXPECT_FALSE(santa.panelWindow()->isOrderedIn());
    EXPECT_TRUE(santa.sparkleWindow()->isOrderedIn());
    scheduler.advance(1.8);
    EXPECT_TRUE(santa.isFlying());
    // By now every sparkle has played out and removed itself.
    santa.sparkleWindow()->layerHost().tick();
    AnimationCompletions::flush();
    EXPECT_TRUE(santa.sparkleWindow()->rootLayer()->sublayers().empty());
    scheduler.advance(0.1);
    EXPECT_FALSE(santa.isFlying());

    // The next flight starts 120 s after the first one started.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return santa.isFlying(); }, 120.0, 0.01));
    EXPECT_NEAR(clock.monotonicSeconds() - started, 120.0, 0.011);
}

TEST_F(Santa, PreviewFliesAfterAMomentAndSevenSecondsAfterEachFlight)
{
    writeSleigh();
    SantaController santa(environment({QStringLiteral("tarvo"), QStringLiteral("--preview-santa")}));
    ASSERT_TRUE(santa.isPreview());
    santa.update(true, false);
    scheduler.advance(0.44);
    EXPECT_FALSE(santa.isFlying());
    scheduler.advance(0.01);
    EXPECT_TRUE(santa.isFlying());

    const double began = clock.monotonicSeconds();
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !santa.isFlying(); }, 20.0));
    const double ended = clock.monotonicSeconds();
    EXPECT_NEAR(ended - began, 12.37 + 1.85, 0.05);
    scheduler.advance(6.99);
    EXPECT_FALSE(santa.isFlying());
    scheduler.advance(0.02);
    EXPECT_TRUE(santa.isFlying());
}

TEST_F(Santa, ReducedMotionStopsTheScheduleAndTheFlightAtOnce)
{
    writeSleigh();
    SantaController santa(environment());
    santa.update(true, false);
    ASSERT_TRUE(untilPanelShows(santa, 130.0));
    santa.update(true, true);
    EXPECT_FALSE(santa.isRunning());
    EXPECT_FALSE(santa.isFlying());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(600.0);
    EXPECT_FALSE(santa.isFlying());

    // Switched on again, it waits its full two minutes.
    santa.update(true, false);
    scheduler.advance(119.9);
    EXPECT_FALSE(santa.isFlying());
    scheduler.advance(0.2);
    EXPECT_TRUE(santa.isFlying());
}

TEST_F(Santa, ScreenChangeRemovesTheFlightAndRestartsTheWait)
{
    writeSleigh();
    SantaController santa(environment());
    santa.restartIfRunning();
    EXPECT_FALSE(santa.isRunning());

    santa.update(true, false);
    ASSERT_TRUE(untilPanelShows(santa, 130.0));
    const double at = clock.monotonicSeconds();
    santa.restartIfRunning();
    EXPECT_FALSE(santa.isFlying());
    EXPECT_TRUE(santa.isRunning());
    ASSERT_TRUE(scheduler.advanceUntil([&] { return santa.isFlying(); }, 200.0, 0.01));
    EXPECT_NEAR(clock.monotonicSeconds() - at, 120.0, 0.02);
}

TEST_F(Santa, WithoutAProperSheetNoWindowIsEverMade)
{
    const QSize sizes[] = {QSize(), QSize(3221, 1160), QSize(3220, 1159)};
    for (const QSize size : sizes) {
        if (size.isValid())
            writeSleigh(size);
        EXPECT_TRUE(SantaController::loadFrames().isEmpty()) << size.width() << "x" << size.height();
        SantaController santa(environment());
        santa.update(true, false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(scheduler.advanceUntil([&] { return santa.isFlying(); }, 121.0, 0.5));
            // The schedule still wakes every two minutes.
            EXPECT_EQ(scheduler.pendingCount(), 1);
        }
        santa.stop();
    }
    writeSleigh();
    EXPECT_EQ(SantaController::loadFrames().size(), 67);
}

TEST_F(Santa, NoScreenSkipsTheFlight)
{
    writeSleigh();
    screens.clear();
    SantaController santa(environment({QStringLiteral("--preview-santa")}));
    santa.update(true, false);
    scheduler.advance(30.0);
    EXPECT_FALSE(santa.isFlying());
    EXPECT_TRUE(santa.isRunning());
}

TEST_F(Santa, ClickThrowsASnowballThatHitsAndPausesTheNextThrow)
{
    writeSleigh();
    SantaController santa(environment({QStringLiteral("--preview-santa")}));
    santa.update(true, false);
    scheduler.advance(0.45 + 5.0);
    OverlayWindow* panel = santa.panelWindow();
    ASSERT_TRUE(panel && panel->isOrderedIn());

    // Beside the sleigh's pixels, or another button: nothing.
    Q_EMIT panel->mouseDown(QPointF(5, 30), Qt::LeftButton);
    Q_EMIT panel->mouseDown(QPointF(100, 30), Qt::LeftButton);
    Q_EMIT panel->mouseDown(QPointF(30, 30), Qt::RightButton);
    EXPECT_FALSE(santa.hasSnowball());

    Q_EMIT panel->mouseDown(QPointF(30, 30), Qt::LeftButton);
    ASSERT_TRUE(santa.hasSnowball());
    const auto ballLayer = [&] {
        for (const LayerPtr& layer : santa.sparkleWindow()->rootLayer()->sublayers()) {
            if (layer->cornerRadius() == 4.0)
                return layer;
        }
        return LayerPtr();
    };
    const LayerPtr ball = ballLayer();
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->bounds(), QRectF(0, 0, 8, 8));
    // Below and left of the click, inside the band.
    const QPointF click = panel->frame().topLeft() + QPointF(30, 30);
    const QRectF band = *santa.bandForTesting();
    EXPECT_EQ(ball->position(),
        QPointF(std::max(band.left() + 4, click.x() - 43), std::max(band.top() + 6, click.y() - 52)) - band.topLeft());

    // A second click while the ball flies throws nothing more.
    Q_EMIT panel->mouseDown(QPointF(30, 30), Qt::LeftButton);
    const size_t layers = santa.sparkleWindow()->rootLayer()->sublayers().size();

    // The ball hits after 0.62 s and bursts into twelve sparkles.
    scheduler.advance(0.6);
    EXPECT_TRUE(santa.hasSnowball());
    scheduler.advance(0.05);
    EXPECT_FALSE(santa.hasSnowball());
    EXPECT_FALSE(ball->superlayer());
    EXPECT_GE(santa.sparkleWindow()->rootLayer()->sublayers().size(), layers - 1 + 12);

    // The sleigh wobbles; no throw within 0.55 s of the hit.
    Q_EMIT panel->mouseDown(QPointF(30, 30), Qt::LeftButton);
    EXPECT_FALSE(santa.hasSnowball());
    scheduler.advance(0.56);
    Q_EMIT panel->mouseDown(QPointF(30, 30), Qt::LeftButton);
    EXPECT_TRUE(santa.hasSnowball());
}

TEST_F(Santa, PanelTakesClicksOnlyWhileThePointerRestsOnTheSleigh)
{
    writeSleigh();
    SantaController santa(environment({QStringLiteral("--preview-santa")}));
    santa.update(true, false);
    scheduler.advance(0.45 + 5.0);
    OverlayWindow* panel = santa.panelWindow();
    ASSERT_TRUE(panel && panel->isOrderedIn());
    EXPECT_TRUE(panel->ignoresMouseEvents());
    // This screen has one pixel a point: the frames are kept at that.
    ASSERT_EQ(panel->rootLayer()->sublayers().size(), 1u);
    const LayerPtr art = panel->rootLayer()->sublayers().front();
    EXPECT_EQ(art->contents().size(), QSize(230, 58));
    EXPECT_DOUBLE_EQ(art->contentsScale(), 1.0);

    // The sleigh moves about 4.5 points a tick: aim a little ahead.
    const auto pointAt = [&](double x, double y, bool button = false) {
        X11PointerState state;
        state.position = panel->frame().topLeft() + QPointF(x + 4.5, y);
        state.leftButton = button;
        pointer = state;
        scheduler.advance(0.033);
    };
    const struct
    {
        double x;
        double y;
        bool button;
        bool takes;
        const char* what;
    } cases[] = {
        {30, 28, false, true, "on the sleigh"},
        {30, 28, true, false, "on the sleigh with a button held"},
        {5, 28, false, false, "on pixels of alpha 140"},
        {100, 28, false, false, "on opaque pixels right of the sleigh"},
        {30, 50, false, false, "on clear pixels"},
        {30, 28, false, true, "back on the sleigh"},
        {400, 28, false, false, "outside the panel"},
    };
    for (const auto& c : cases) {
        pointAt(c.x, c.y, c.button);
        EXPECT_EQ(!panel->ignoresMouseEvents(), c.takes) << c.what;
    }

    // Once the sleigh has left, the pointer is no longer asked for.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !panel->isOrderedIn(); }, 15.0, 0.033));
    EXPECT_TRUE(panel->ignoresMouseEvents());
    const int asked = pointerQueries;
    scheduler.advance(1.5);
    EXPECT_EQ(pointerQueries, asked);
}

TEST_F(Santa, SheetIsReadShortlyBeforeTheFirstFlight)
{
    const QString sheet = assets.path() + QStringLiteral("/Santa/flight.png");
    {
        // Not at the start: gone until ten seconds before the flight, no sleigh.
        writeSleigh();
        SantaController santa(environment());
        santa.update(true, false);
        EXPECT_EQ(scheduler.pendingCount(), 1);
        scheduler.advance(120.0 - SantaController::loadAhead - 0.5);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(QFile::remove(sheet));
        scheduler.advance(10.5);
        EXPECT_FALSE(santa.isFlying());
        EXPECT_EQ(scheduler.pendingCount(), 1);
    }
    // Read on the thread pool ten seconds ahead (at once with a first flight
    // sooner than that); gone after that, it is no longer needed.
    const struct
    {
        QStringList arguments;
        double readAt;
        double flightAt;
    } cases[] = {{{}, 120.0 - SantaController::loadAhead, 120.0}, {{QStringLiteral("--preview-santa")}, 0.0, 0.45}};
    for (const auto& c : cases) {
        writeSleigh();
        SantaController santa(environment(c.arguments));
        santa.update(true, false);
        scheduler.advance(c.readAt);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(QFile::remove(sheet));
        scheduler.advance(c.flightAt - c.readAt);
        EXPECT_TRUE(santa.isFlying()) << c.flightAt;
    }
}

TEST_F(Santa, FramesAreCutForThePixelsOfTheScreenItCrosses)
{
    writeSleigh();
    // A 2x screen: the sleigh is drawn with all of a cell's pixels.
    screens.front().devicePixelRatio = 2.0;
    SantaController santa(environment({QStringLiteral("--preview-santa")}));
    santa.update(true, false);
    ASSERT_TRUE(untilPanelShows(santa, 10.0));
    const auto art = [&] { return santa.panelWindow()->rootLayer()->sublayers().front(); };
    EXPECT_EQ(art()->contents().size(), QSize(460, 116));
    EXPECT_DOUBLE_EQ(art()->contentsScale(), 2.0);

    // The screen changes to one pixel a point: the next flight's frames are
    // cut again, to its pixels.
    screens.front().devicePixelRatio = 1.0;
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !santa.panelWindow(); }, 60.0, 0.5));
    // The next flight comes two minutes after the first.
    scheduler.advance(100.0);
    ASSERT_TRUE(untilPanelShows(santa, 30.0));
    EXPECT_EQ(art()->contents().size(), QSize(230, 58));
    EXPECT_DOUBLE_EQ(art()->contentsScale(), 1.0);
}

TEST_F(Santa, NoFlightOnAHiddenScreenAndAFlightUnderWayWaitsUntilItIsSeen)
{
    writeSleigh();
    screens.append(VisitorScreen{QRectF(1440, 0, 1280, 1024), QRectF(1440, 0, 1280, 1000)});
    SantaController santa(environment());
    santa.update(true, false);

    // A full-screen window holds the primary screen when the flight is due:
    // none starts, and the next one keeps the rhythm.
    hideScreens({screens[0].frame});
    scheduler.advance(120.0);
    EXPECT_FALSE(santa.isFlying());
    hideScreens({});
    scheduler.advance(119.99);
    EXPECT_FALSE(santa.isFlying());
    scheduler.advance(0.01);
    ASSERT_TRUE(santa.isFlying());
    const double started = clock.monotonicSeconds();

    // Another screen taken leaves the flight alone.
    hideScreens({screens[1].frame});
    ASSERT_TRUE(untilPanelShows(santa, 10.0));
    scheduler.advance(5.0);
    EXPECT_FALSE(santa.isFlightPaused());

    // Its own screen taken: the next tick is the last, the sleigh stays put
    // and nothing is scheduled until the screen is seen again.
    hideScreens({screens[0].frame, screens[1].frame});
    const double hiddenAt = clock.monotonicSeconds();
    scheduler.advance(0.04);
    ASSERT_TRUE(santa.isFlightPaused());
    const QRectF stopped = santa.panelWindow()->frame();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(300.0);
    EXPECT_EQ(santa.panelWindow()->frame(), stopped);

    // Seen again, it goes on from where it stopped and ends as long after
    // its start as it flew plus the time it waited.
    hideScreens({});
    const double shownAt = clock.monotonicSeconds();
    EXPECT_FALSE(santa.isFlightPaused());
    EXPECT_NEAR(santa.panelWindow()->frame().left(), stopped.left(), 5.0);
    ASSERT_TRUE(scheduler.advanceUntil([&] { return !santa.panelWindow()->isOrderedIn(); }, 20.0, 0.033));
    EXPECT_NEAR(clock.monotonicSeconds() - started - (shownAt - hiddenAt), 12.37, 0.1);
}

TEST_F(Santa, StoppingAPausedFlightEndsIt)
{
    writeSleigh();
    SantaController santa(environment({QStringLiteral("--preview-santa")}));
    santa.update(true, false);
    ASSERT_TRUE(untilPanelShows(santa, 10.0));
    hideScreens({screens[0].frame});
    scheduler.advance(0.04);
    ASSERT_TRUE(santa.isFlightPaused());
    santa.restartIfRunning();
    EXPECT_FALSE(santa.isFlying());
    EXPECT_FALSE(santa.isFlightPaused());
    // Seen again, the preview flies once more after its first delay.
    hideScreens({});
    ASSERT_TRUE(untilPanelShows(santa, 10.0));
}
