/*
 * Checks how a plough run is animated and finished, and how the stretch of snow for it is chosen.
 * In the toy tests a drop callback returns a pass prepared by the test, and a Recorder takes the
 * place of real snow by noting what is cleared. The pass tests fill a WindowSnowView with snow and
 * ask SnowPloughPasses for a pass from a drop point. Both sides meet in PloughTarget: a start, an
 * end, a function that clears and one that gives the next pass. y grows upwards, so a lower
 * stretch has a smaller y.
 */
#include "ToysTestSupport.h"

#include "Tarvo/Snow/WindowSnowView.h"
#include "Tarvo/Toys/SnowPloughPasses.h"

#include <cmath>

namespace {

// A pass that records what it clears, and hands out `next` once.
struct Recorder
{
    // From and to in x, in the order the clearing calls arrive, for all passes of this recorder
    // together.
    std::vector<std::pair<double, double>> cleared;
    std::vector<WinterToys::PloughTarget> following;

    // The functions in the pass keep a pointer to this recorder, so it has to stay where it is for
    // as long as the pass can run.
    WinterToys::PloughTarget pass(QPointF start, QPointF end)
    {
        WinterToys::PloughTarget t;
        t.start = start;
        t.end = end;
        t.clear = [this](double a, double b) { cleared.emplace_back(a, b); };
        // All passes draw on the one queue, so the chain follows the order of `following`,
        // whichever pass is asked. An empty queue ends it.
        t.next = [this]() -> std::optional<WinterToys::PloughTarget> {
            if (following.empty())
                return std::nullopt;
            WinterToys::PloughTarget n = following.front();
            following.erase(following.begin());
            return n;
        };
        return t;
    }
};

} // namespace

class PloughTest : public ToysTest
{
protected:
    void SetUp() override
    {
        ToysTest::SetUp();
        // The callback reads `target` at the moment of the drop, so a test has to set it before
        // calling dropPloughAt().
        toys->onPloughDrop = [this](QPointF p) -> std::optional<WinterToys::PloughTarget> {
            drops.push_back(p);
            return target;
        };
    }

    // Drops the plough with its front end at `at`.
    void dropPloughAt(QPointF at) { drag(Plough, at); }

    // Empty stands for a drop with no snow in reach.
    std::optional<WinterToys::PloughTarget> target;
    std::vector<QPointF> drops;
    Recorder recorder;
};

TEST_F(PloughTest, HopAndDriveTakeTheirTimes)
{
    struct Case
    {
        const char* name;
        QPointF from;
        QPointF start;
        QPointF end;
        double hop;
        double drive;
        double rise;
    };
    // The times fit a hop of distance / 680, held between 0.21 and 0.64 s, and a drive of length /
    // 195, held between 0.6 and 8 s. A 500 pt hop would take 0.74 s and gets 0.64; a 390 pt
    // stretch takes exactly 2 s; a 100 pt one would take 0.51 s and gets 0.6.
    const Case cases[] = {
        {"100 pt stretch, 100 pt hop", {500, 400}, {600, 400}, {700, 400}, 0.21, 0.6, 15},
        {"390 pt stretch", {500, 400}, {550, 400}, {940, 400}, 0.21, 2, 10},
        {"2000 pt stretch, 500 pt hop", {100, 400}, {600, 400}, {-1400, 400}, 0.64, 8, 17},
        {"200 pt hop sideways", {400, 400}, {600, 400}, {800, 400}, 200.0 / 680, 1.0256410256410255, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's run, and the tick puts the plough back home, so each case
        // starts from the same state.
        toys->stop();
        tick();
        target = recorder.pass(c.start, c.end);
        dropPloughAt(c.from);
        ASSERT_TRUE(toys->isPloughRunning());
        EXPECT_FALSE(toys->toyPanel(Plough)->isVisible());
        const KeyframeAnimation* run = keyframes(Plough, QStringLiteral("plough"));
        ASSERT_NE(run, nullptr);
        // One animation covers the hop and the drive, so its length is their sum.
        EXPECT_NEAR(run->duration(), c.hop + c.drive, 1e-9);
        // The top of the hop, then the start of the stretch, then its end.
        const LayerPtr art = toys->toyArt(Plough);
        // presentationAt() is asked about later moments while the clock stands still. The hop
        // peaks 28 % of the way through its time.
        EXPECT_NEAR(art->presentationAt(now() + 0.28 * c.hop).position.y(), c.from.y() + c.rise, 1e-6);
        EXPECT_NEAR(art->presentationAt(now() + c.hop).position.x(), c.start.x(), 1e-6);
        // The layer's own position is already the end of the stretch; only the animation shows it
        // on the way there.
        EXPECT_EQ(art->position(), c.end);
        // Facing the way it drives.
        EXPECT_EQ(art->affineTransform().m11() > 0, c.end.x() > c.start.x());
    }
}

TEST_F(PloughTest, ClearsExactlyWhereItPassedThenChainsAndGoesHome)
{
    tick();
    const QPointF home = position(Plough);
    target = recorder.pass({600, 400}, {800, 400});
    recorder.following.push_back(recorder.pass({760, 300}, {900, 300}));  // lower: taken
    recorder.following.push_back(recorder.pass({880, 350}, {1000, 350})); // higher: the chain ends
    dropPloughAt({560, 420});
    ASSERT_TRUE(toys->isPloughRunning());

    // During the hop nothing is cleared.
    clock.advance(0.1);
    // The hop is about 45 pt, which takes the shortest time of 0.21 s, so 0.1 s is still in the
    // air.
    EXPECT_TRUE(toys->advancePlough(now()));
    EXPECT_TRUE(recorder.cleared.empty());
    // Then frame by frame across the stretch and on down to the next one.
    double guard = 0;
    // The guard stops after 30 simulated seconds, so a run that never ends fails the next check
    // instead of hanging the test.
    while (toys->isPloughRunning() && guard < 30) {
        clock.advance(1.0 / 60);
        toys->advance(now());
        guard += 1.0 / 60;
    }
    EXPECT_FALSE(toys->isPloughRunning());
    ASSERT_GE(recorder.cleared.size(), 4u);
    // The first stretch's pieces join up from 600 to 800 without gaps.
    double reached = 600;
    size_t k = 0;
    // Each piece must begin exactly where the last one ended; a gap would leave a strip of snow
    // standing. The loop leaves k at the first piece of the second stretch.
    for (; k < recorder.cleared.size() && reached < 800; ++k) {
        EXPECT_DOUBLE_EQ(recorder.cleared[k].first, reached);
        reached = recorder.cleared[k].second;
    }
    EXPECT_DOUBLE_EQ(reached, 800);
    // The second stretch begins at its own start, 760, although the first ended at 800.
    EXPECT_DOUBLE_EQ(recorder.cleared[k].first, 760);
    // Ending at 900 also shows that the refused third pass, 880 to 1000, cleared nothing.
    EXPECT_DOUBLE_EQ(recorder.cleared.back().second, 900);

    // Back at its home place with a landing; no panel until it has landed.
    EXPECT_TRUE(inBackground(Plough));
    EXPECT_EQ(position(Plough), home);
    EXPECT_NE(keyframes(Plough, QStringLiteral("landing")), nullptr);
    EXPECT_EQ(keyframes(Plough, QStringLiteral("plough")), nullptr);
    settle(1);
    EXPECT_TRUE(toys->toyPanel(Plough)->isVisible());
    EXPECT_EQ(toys->toyArt(Plough)->affineTransform(), QTransform());
}

TEST_F(PloughTest, ADropAwayFromSnowOrAStretchOfNoWidthSendsItHome)
{
    // No pass at all and a pass whose start equals its end must come out the same: no run, only
    // the landing at home.
    for (bool zeroWidth : {false, true}) {
        SCOPED_TRACE(zeroWidth);
        toys->stop();
        tick();
        const QPointF home = position(Plough);
        target = zeroWidth ? std::optional(recorder.pass({600, 400}, {600, 400})) : std::nullopt;
        dropPloughAt({600, 420});
        EXPECT_FALSE(toys->isPloughRunning());
        EXPECT_EQ(position(Plough), home);
        EXPECT_NE(keyframes(Plough, QStringLiteral("landing")), nullptr);
        // The toy is not left standing on a window: it keeps neither a ledge nor a place along
        // one.
        EXPECT_FALSE(toys->toyLedge(Plough).has_value());
        EXPECT_FALSE(toys->toyXFraction(Plough).has_value());
    }
    // The callback gets a point 5 pt above the one given to the drag: 420 becomes 425.
    EXPECT_EQ(drops.back(), QPointF(600, 425));
}

TEST_F(PloughTest, WithReducedMotionTheWholeChainClearsAtOnce)
{
    tick(kWidth, 12, true);
    const QPointF home = position(Plough);
    target = recorder.pass({600, 400}, {800, 400});
    recorder.following.push_back(recorder.pass({760, 300}, {900, 300}));
    dropPloughAt({560, 420});
    EXPECT_FALSE(toys->isPloughRunning());
    // One call per stretch, each over its full width, rather than a piece per frame.
    ASSERT_EQ(recorder.cleared.size(), 2u);
    EXPECT_EQ(recorder.cleared[0], std::make_pair(600.0, 800.0));
    EXPECT_EQ(recorder.cleared[1], std::make_pair(760.0, 900.0));
    EXPECT_EQ(position(Plough), home);
    EXPECT_EQ(keyframes(Plough, QStringLiteral("landing")), nullptr);
    EXPECT_TRUE(toys->toyPanel(Plough)->isVisible());
}

TEST_F(PloughTest, ReducedMotionTurningOnMidRunFinishesWithoutAnyMotion)
{
    tick();
    const QPointF home = position(Plough);
    target = recorder.pass({600, 400}, {800, 400});
    recorder.following.push_back(recorder.pass({760, 300}, {900, 300}));
    dropPloughAt({560, 420});
    ASSERT_TRUE(toys->isPloughRunning());
    // 0.21 s of hop and 0.29 s of a drive of about 1.03 s: the plough is still on the first
    // stretch.
    clock.advance(0.5);
    tick(kWidth, 12, true);
    EXPECT_FALSE(toys->isPloughRunning());
    // The tick finishes the rest of the first stretch and the whole of the second, up to 900.
    EXPECT_EQ(recorder.cleared.back().second, 900);
    EXPECT_EQ(position(Plough), home);
    // No hop onto the next stretch, no landing: the plough and its panel
    // are back at once.
    EXPECT_EQ(keyframes(Plough, QStringLiteral("plough")), nullptr);
    EXPECT_EQ(keyframes(Plough, QStringLiteral("landing")), nullptr);
    EXPECT_TRUE(toys->toyPanel(Plough)->isVisible());
}

TEST_F(PloughTest, SwitchingThePloughOffStopsTheClearingWhereItWas)
{
    tick();
    target = recorder.pass({600, 400}, {800, 400});
    dropPloughAt({560, 420});
    // Past the 0.21 s hop and partway along the stretch, so the run is cut off while it is
    // clearing.
    clock.advance(0.6);
    toys->advancePlough(now());
    const size_t cleared = recorder.cleared.size();
    toys->setVisibility(false, true, true, true);
    EXPECT_FALSE(toys->isPloughRunning());
    EXPECT_FALSE(toys->toyArt(Plough)->hasAnimations());
    EXPECT_TRUE(toys->toyArt(Plough)->isHidden());
    clock.advance(0.5);
    // With no run left, advancing reports false and clears nothing more, however much time has
    // passed.
    EXPECT_FALSE(toys->advancePlough(now()));
    EXPECT_EQ(recorder.cleared.size(), cleared);
}

class PloughPassesTest : public ::testing::Test
{
protected:
    // Window 11 has snow from 200 to 300 and from 340 to 540, and window 12, lower down, from 420
    // to 720. The 180 given for window 11 is its left edge, which the clearing test subtracts to
    // get the window's own x.
    void SetUp() override
    {
        // The ground, a window with two pieces of snow, one lower window.
        view.apply({SnowCap{0, {Rect(0, 0, 1440, 12)}, 0.5, 0, 0},
                    SnowCap{11, {Rect(200, 500, 100, 8), Rect(340, 500, 200, 8)}, 0.5, 180, 500},
                    SnowCap{12, {Rect(420, 380, 300, 8)}, 0.5, 400, 380}},
                   {0, 11, 12}, false, 0);
    }

    WindowSnowView view{Rect(0, 0, 1440, 900)};
};

TEST_F(PloughPassesTest, ADropNearWindowSnowMakesAPassTowardsTheFartherEnd)
{
    struct Case
    {
        const char* name;
        QPointF drop;
        std::optional<std::pair<double, double>> pass; // start x, end x
    };
    // The piece from 340 to 540 has its middle at 440, where the tie goes right. Its band ends at
    // y 508, so 529.5 is within 22 pt and 531 is not. A drop beside a piece is moved to its nearer
    // end: 553 starts at 540.
    const Case cases[] = {
        {"exact middle drives right", {440, 510}, std::make_pair(440.0, 540.0)},
        {"left of the middle drives right", {380, 510}, std::make_pair(380.0, 540.0)},
        {"right of the middle drives left", {520, 510}, std::make_pair(520.0, 340.0)},
        {"beside it starts at the nearer end", {553, 500}, std::make_pair(540.0, 340.0)},
        {"within 14 pt beside", {553.5, 500}, std::make_pair(540.0, 340.0)},
        {"15 pt beside is not", {555, 500}, std::nullopt},
        {"within 22 pt above the band", {440, 529.5}, std::make_pair(440.0, 540.0)},
        {"23 pt above it", {440, 531}, std::nullopt},
        {"right of the left piece", {312, 505}, std::make_pair(300.0, 200.0)},
        {"the ground never", {700, 10}, std::nullopt},
        {"outside the view", {-5, 500}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = SnowPloughPasses::target(view, c.drop);
        ASSERT_EQ(target.has_value(), c.pass.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->start.x(), c.pass->first);
        EXPECT_EQ(target->end.x(), c.pass->second);
        // The plough drives 1 pt above the bottom of the snow, which is at 500.
        EXPECT_EQ(target->start.y(), 501);
        EXPECT_EQ(target->end.y(), 501);
    }
}

TEST_F(PloughPassesTest, NextPassIsLowerOnAnotherWindowAndClearingRemovesSnow)
{
    const auto first = SnowPloughPasses::target(view, {440, 510});
    ASSERT_TRUE(first && first->next);
    const auto next = first->next();
    ASSERT_TRUE(next.has_value());
    // The first pass ends at x 540, which lies over window 12's snow. Its middle is 570, so the
    // right end, 720, is the farther one.
    EXPECT_EQ(next->start, QPointF(540, 381));
    EXPECT_EQ(next->end, QPointF(720, 381)); // the farther end
    // From the lower window nothing lower is left.
    ASSERT_TRUE(next->next);
    // The ground lies lower still, but it never makes a pass, so the chain ends here.
    EXPECT_FALSE(next->next().has_value());

    // Clearing works on the window's own x.
    first->clear(440, 480);
    ASSERT_TRUE(view.brushes().count(11));
    const double t = MediaClock::now();
    // Clearing 440 to 480 is 260 to 300 on the window. 275 lies inside and is bare; 245 lies 15 pt
    // before the start and is untouched.
    EXPECT_EQ(view.brushes()[11].remaining(440 - 180 + 15, t), 0.0);
    EXPECT_EQ(view.brushes()[11].remaining(440 - 180 - 15, t), 1.0);
}

TEST_F(PloughTest, StopEndsARunAndPutsThePloughBackOnTheGround)
{
    tick();
    const QPointF home = position(Plough);
    target = recorder.pass({600, 400}, {800, 400});
    dropPloughAt({560, 420});
    ASSERT_TRUE(inForeground(Plough));
    toys->stop();
    EXPECT_FALSE(toys->isPloughRunning());
    EXPECT_TRUE(inBackground(Plough));
    EXPECT_EQ(keyframes(Plough, QStringLiteral("plough")), nullptr);
    // The run and its animation are gone as soon as stop() returns; the home position is checked
    // after the next tick.
    tick();
    EXPECT_EQ(position(Plough), home);
    EXPECT_EQ(toys->toyArt(Plough)->affineTransform(), QTransform());
}

TEST(PloughPasses, OfTwoPiecesInReachTheNearerWinsAndTheEarlierOnATie)
{
    // The fixture's pieces are 40 pt apart, too far for one drop to reach both, so this test lays
    // out its own snow.
    WindowSnowView view(Rect(0, 0, 1440, 900));
    // Two pieces 20 pt apart on one window.
    view.apply({SnowCap{0, {Rect(0, 0, 1440, 12)}, 0.5, 0, 0},
                SnowCap{5, {Rect(100, 300, 100, 8), Rect(220, 300, 100, 8)}, 0.5, 90, 300}},
               {0, 5}, false, 0);
    struct Case
    {
        double x;
        double startX;
    };
    // 205: 5 from the left piece, 15 from the right; 216: the other way
    // round; 210: a tie, the earlier (left) piece.
    for (const Case c : {Case{205, 200}, Case{216, 220}, Case{210, 200}}) {
        SCOPED_TRACE(c.x);
        const auto target = SnowPloughPasses::target(view, {c.x, 305});
        ASSERT_TRUE(target.has_value());
        // The start tells which piece won: 200 is the right end of the left piece, 220 the left
        // end of the right one.
        EXPECT_EQ(target->start.x(), c.startX);
    }
}
