#include "ToysTestSupport.h"

#include <cmath>

namespace {

WinterToys::Ledge ledge(uint32_t id, double originX, double y, std::vector<std::pair<double, double>> segments)
{
    return {id, originX, y, std::move(segments)};
}

} // namespace

TEST_F(ToysTest, AClickWithoutMovingChangesNothing)
{
    tick();
    const QPointF before = position(Tree1);
    const int placed = toys->toyPanel(Tree1)->shapeCount() + toys->toyPanel(Tree1)->drawCount();
    toys->toyPanel(Tree1)->onDown(before + QPointF(0, 10));
    EXPECT_TRUE(toys->isDragging());
    toys->toyPanel(Tree1)->onUp(before + QPointF(0, 10));
    EXPECT_FALSE(toys->isDragging());
    EXPECT_EQ(position(Tree1), before);
    EXPECT_FALSE(toys->toyXFraction(Tree1).has_value());
    EXPECT_EQ(keyframes(Tree1, QStringLiteral("landing")), nullptr);
    EXPECT_EQ(toys->toyPanel(Tree1)->shapeCount() + toys->toyPanel(Tree1)->drawCount(), placed);
}

TEST_F(ToysTest, ATreeDroppedOnTheGroundStandsBelowTheDropPointAfterALanding)
{
    tick();
    drag(Tree1, QPointF(600, 300));
    EXPECT_TRUE(inBackground(Tree1));
    EXPECT_EQ(position(Tree1), QPointF(600, 0));
    EXPECT_DOUBLE_EQ(*toys->toyXFraction(Tree1), 600 / kWidth);
    // A fall of 300 pt: sqrt(300 / 1200) = 0.5 s, a bounce of 11 pt (capped).
    const KeyframeAnimation* landing = keyframes(Tree1, QStringLiteral("landing"));
    ASSERT_NE(landing, nullptr);
    EXPECT_NEAR(landing->duration(), 0.5 + 0.28, 1e-9);
    EXPECT_NEAR(toys->toyArt(Tree1)->presentationAt(now() + 0.5 + 0.09).position.y(), 11, 1e-6);
    // No panel until the landing is over.
    EXPECT_FALSE(toys->toyPanel(Tree1)->isVisible());
    settle(1);
    EXPECT_TRUE(toys->toyPanel(Tree1)->isVisible());

    // Near the edge: moved inwards just far enough to show whole.
    drag(Tree1, QPointF(3, 100));
    EXPECT_DOUBLE_EQ(position(Tree1).x(), 27);
}

TEST_F(ToysTest, LandingsFollowTheDropHeight)
{
    struct Case
    {
        double dropFrom;
        double fall;
        double bounce;
    };
    // 2 pt: the shortest fall and the smallest bounce; 120 pt: sqrt(0.1)
    // and 9.6 pt; very high: the longest fall and the largest bounce.
    for (const Case c : {Case{2, 0.13, 5}, Case{120, std::sqrt(0.1), 9.6}, Case{800, 0.53, 11}}) {
        SCOPED_TRACE(c.dropFrom);
        toys->stop();
        tick();
        drag(Tree2, QPointF(500, c.dropFrom));
        const KeyframeAnimation* landing = keyframes(Tree2, QStringLiteral("landing"));
        ASSERT_NE(landing, nullptr);
        EXPECT_NEAR(landing->duration(), c.fall + 0.28, 1e-9);
        const double top = toys->toyArt(Tree2)->presentationAt(now() + c.fall + 0.09).position.y();
        EXPECT_NEAR(top, c.bounce, 1e-6);
        const double second = toys->toyArt(Tree2)->presentationAt(now() + c.fall + 0.23).position.y();
        EXPECT_NEAR(second, 0.24 * c.bounce, 1e-6);
        settle(1);
    }

    // Put down within a point of where it stood: no landing, panel at once.
    const QPointF at = position(Tree2);
    drag(Tree2, at + QPointF(0.5, 0));
    EXPECT_EQ(keyframes(Tree2, QStringLiteral("landing")), nullptr);
    EXPECT_TRUE(toys->toyPanel(Tree2)->isVisible());
}

TEST_F(ToysTest, WithReducedMotionDroppedToysAppearAtOnce)
{
    tick(kWidth, 12, true);
    drag(Tree1, QPointF(600, 300));
    EXPECT_EQ(position(Tree1), QPointF(600, 0));
    EXPECT_EQ(keyframes(Tree1, QStringLiteral("landing")), nullptr);
    EXPECT_TRUE(toys->toyPanel(Tree1)->isVisible());
}

TEST_F(ToysTest, SnowballsStackOnTheNearestFreeBallOneSizeLarger)
{
    tick();
    // Ball3 (size 0) onto Ball2 (size 1, 25 pt): its top is at 22.
    const QPointF body = position(Ball2);
    drag(Ball3, body + QPointF(15, 22 + 10)); // 15 aside, 10 above: within 19 and 17
    EXPECT_EQ(toys->toySupport(Ball3), Ball2);
    EXPECT_EQ(position(Ball3), body + QPointF(0, 22));
    EXPECT_FALSE(toys->toyDecoration(Ball3)->isHidden());
    EXPECT_TRUE(inBackground(Ball3));
    settle(1);

    // Never onto a ball of its own size or two sizes up, never onto a ball
    // that already carries one.
    const struct
    {
        int ball;
        int onto;
    } refusals[] = {{Ball6, Ball3}, {Ball6, Ball1}, {Ball6, Ball2}};
    for (const auto r : refusals) {
        SCOPED_TRACE(r.onto);
        const QPointF target = position(r.onto);
        const double top = target.y() + toys->toyArt(r.onto)->bounds().height() - 3;
        drag(r.ball, QPointF(target.x(), top));
        EXPECT_EQ(toys->toySupport(r.ball), -1);
        EXPECT_TRUE(toys->toyDecoration(r.ball)->isHidden());
        settle(1);
    }

    // Two free candidates in reach: the nearer top wins.
    drag(Ball5, QPointF(600, 0));
    drag(Ball4, QPointF(640, 0));
    drag(Ball2, QPointF(560, 0)); // carries Ball3 along
    settle(1);
    drag(Ball6, QPointF(595, 30));
    EXPECT_EQ(toys->toySupport(Ball6), Ball5);
}

TEST_F(ToysTest, DraggingTheBottomBallCarriesTheSnowmanAndLiftingTheHeadLeavesIt)
{
    tick();
    drag(Ball2, position(Ball1) + QPointF(0, 30));
    drag(Ball3, position(Ball2) + QPointF(0, 22));
    settle(1);
    ASSERT_EQ(toys->toySupport(Ball2), Ball1);
    ASSERT_EQ(toys->toySupport(Ball3), Ball2);
    EXPECT_EQ(position(Ball3).y(), 30 + 22);

    // The whole snowman moves with its lowest ball.
    WinterToyPanel* panel = toys->toyPanel(Ball1);
    panel->onDown(position(Ball1) + QPointF(0, 5));
    panel->onDrag(QPointF(800, 400));
    EXPECT_TRUE(inForeground(Ball1));
    EXPECT_TRUE(inForeground(Ball2));
    EXPECT_TRUE(inForeground(Ball3));
    EXPECT_EQ(position(Ball3), position(Ball1) + QPointF(0, 30 + 22));
    EXPECT_FALSE(toys->toyPanel(Ball2)->isVisible());
    EXPECT_FALSE(toys->toyPanel(Ball3)->isVisible());
    panel->onUp(QPointF(800, 400));
    EXPECT_EQ(position(Ball1), QPointF(800, 0)); // down to the ground below
    EXPECT_EQ(position(Ball3).x(), 800);
    EXPECT_EQ(toys->toySupport(Ball3), Ball2);
    settle(1);

    // The head alone comes off and loses its trim.
    WinterToyPanel* head = toys->toyPanel(Ball3);
    head->onDown(position(Ball3) + QPointF(0, 5));
    head->onDrag(QPointF(300, 300));
    EXPECT_EQ(toys->toySupport(Ball3), -1);
    EXPECT_TRUE(toys->toyDecoration(Ball3)->isHidden());
    EXPECT_TRUE(inBackground(Ball2));
    head->onUp(QPointF(300, 300));
}

TEST_F(ToysTest, ToysOnALedgeFollowTheirWindowAndDropWhenItCloses)
{
    toys->setLedges({ledge(7, 200, 400, {{200, 600}})});
    tick();
    drag(Tree1, QPointF(350, 410));
    ASSERT_EQ(toys->toyLedge(Tree1), std::make_pair(uint32_t(7), 150.0));
    EXPECT_TRUE(inForeground(Tree1));
    EXPECT_EQ(position(Tree1), QPointF(350, 400));
    ASSERT_NE(keyframes(Tree1, QStringLiteral("landing")), nullptr); // on a ledge it always lands
    settle(1);
    EXPECT_TRUE(toys->toyPanel(Tree1)->isVisible());
    EXPECT_EQ(toys->toyPanel(Tree1)->level(), WindowLevel::floating());

    // The window moves: the tree keeps its distance from the left edge.
    toys->setLedges({ledge(7, 260, 380, {{260, 660}})});
    EXPECT_EQ(position(Tree1), QPointF(410, 380));

    // Another window covers that place: hidden, panel out; uncovered: back.
    toys->setLedges({ledge(7, 260, 380, {{500, 660}})});
    EXPECT_TRUE(toys->toyArt(Tree1)->isHidden());
    EXPECT_FALSE(toys->toyPanel(Tree1)->isVisible());
    toys->setLedges({ledge(7, 260, 380, {{260, 660}})});
    EXPECT_FALSE(toys->toyArt(Tree1)->isHidden());
    EXPECT_TRUE(toys->toyPanel(Tree1)->isVisible());

    // The window closes: straight down to the ground, without a landing.
    toys->setLedges({});
    EXPECT_TRUE(inBackground(Tree1));
    EXPECT_EQ(position(Tree1), QPointF(410, 0));
    EXPECT_FALSE(toys->toyLedge(Tree1).has_value());
    EXPECT_DOUBLE_EQ(*toys->toyXFraction(Tree1), 410 / kWidth);
    EXPECT_EQ(keyframes(Tree1, QStringLiteral("landing")), nullptr);
}

TEST_F(ToysTest, DropsFindTheNearestLedgeWithinReach)
{
    toys->setLedges({ledge(1, 100, 420, {{100, 500}}), ledge(2, 300, 410, {{300, 800}}),
                     ledge(3, 900, 300, {{900, 1200}})});
    tick();
    struct Case
    {
        const char* name;
        QPointF picture;  // where the picture ends up before the release
        QPointF pointer;  // the release point
        std::optional<std::pair<uint32_t, double>> ledge;
    };
    const Case cases[] = {
        {"nearest of two in reach", {350, 412}, {350, 417}, std::make_pair(2u, 50.0)},
        {"24 pt above is still in reach", {1000, 324}, {1000, 329}, std::make_pair(3u, 100.0)},
        {"25 pt above is not", {1000, 325}, {1000, 330}, std::nullopt},
        {"over no snow", {850, 300}, {850, 305}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinterToyPanel* panel = toys->toyPanel(Tree3);
        panel->onDown(position(Tree3) + QPointF(0, 5));
        panel->onDrag(c.picture + QPointF(0, 5));
        panel->onUp(c.pointer);
        EXPECT_EQ(toys->toyLedge(Tree3), c.ledge);
        settle(1);
    }

    // The picture too far below every ledge and beside ledge 3's snow, the
    // pointer within reach of it: ledge 3, at the pointer's x.
    WinterToyPanel* panel = toys->toyPanel(Tree2);
    const QPointF grip(15, 60); // pressed right of the foot, high up the tree
    panel->onDown(position(Tree2) + grip);
    panel->onDrag(QPointF(700, 500));
    panel->onUp(QPointF(905, 310)); // picture at (890, 250): 50 below, left of the snow
    EXPECT_EQ(toys->toyLedge(Tree2), std::make_pair(3u, 5.0));
    EXPECT_EQ(position(Tree2), QPointF(905, 300));
}

TEST_F(ToysTest, SwitchingTheDraggedKindOffEndsTheDragWithoutADrop)
{
    tick();
    const QPointF home = position(Ball1);
    WinterToyPanel* panel = toys->toyPanel(Ball1);
    panel->onDown(home + QPointF(0, 5));
    panel->onDrag(QPointF(700, 500));
    toys->setVisibility(true, true, true, false);
    EXPECT_FALSE(toys->isDragging());
    EXPECT_TRUE(inBackground(Ball1));
    EXPECT_EQ(position(Ball1), home);
    EXPECT_TRUE(toys->toyArt(Ball1)->isHidden());
    panel->onUp(QPointF(700, 500));
    EXPECT_FALSE(toys->toyXFraction(Ball1).has_value());
    EXPECT_EQ(position(Ball1), home);
}
