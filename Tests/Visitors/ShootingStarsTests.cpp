// Shooting stars: the star's path against the worked ranges, the window kept
// inside its screen, the layers, and the schedule on a fake clock.
#include "VisitorTestSupport.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Visitors/ShootingStarsController.h"
#include "platform/layers/GradientLayer.h"
#include "platform/x11/WindowLevel.h"

#include <cmath>

namespace {

using Plan = ShootingStarsController::StarPlan;

// Adds a visible-or-not question to the shared fixture, whose default screen has a visible frame
// of 1440 x 875. The tests keep their controller in a local, so it is destroyed before the
// fixture's scheduler and random source, to which its environment holds pointers.
class Stars : public VisitorTest
{
protected:
    bool showing(const ShootingStarsController& stars) const
    {
        // window() is null between stars, so it is tested before isOrderedIn() is called.
        return stars.window() && stars.window()->isOrderedIn();
    }
};

} // namespace

TEST(StarPlan, ExtremesOnA1440By875Frame)
{
    const QList<QRectF> frames{QRectF(0, 0, 1440, 875)};
    ScriptedRandom low;
    // With every draw at 0 the star flies right: the span is 0.13 x 1440 = 187.2, the start height
    // 0.76 x 875 = 665 and the fall 0.22 x 187.2 = 41.184.
    low.fixed = 0.0;
    const std::optional<Plan> a = ShootingStarsController::planStar(frames, low);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->rightward);
    EXPECT_NEAR(a->span, 187.2, 1e-9);
    EXPECT_NEAR(a->length, 84.24, 1e-9);
    EXPECT_NEAR(a->start.x(), 0.24 * 1440, 1e-9);
    EXPECT_NEAR(a->start.y(), 665.0, 1e-9);
    EXPECT_NEAR(a->end.y() - a->start.y(), -41.184, 1e-9);
    EXPECT_NEAR(a->end.x() - a->start.x(), 187.2, 1e-9);

    ScriptedRandom high;
    // With every draw at 1 it flies left. The span is now 260, the limit the next test holds it
    // to, the start height 0.9 x 875 = 787.5 and the fall 0.37 x 260 = 96.2.
    high.fixed = 1.0;
    const std::optional<Plan> b = ShootingStarsController::planStar(frames, high);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->rightward);
    EXPECT_NEAR(b->span, 260.0, 1e-9);
    EXPECT_NEAR(b->length, 88.0, 1e-9);
    EXPECT_NEAR(b->start.x(), 0.76 * 1440, 1e-9);
    EXPECT_NEAR(b->start.y(), 787.5, 1e-9);
    EXPECT_NEAR(b->end.y() - b->start.y(), -96.2, 1e-9);
    EXPECT_NEAR(b->end.x() - b->start.x(), -260.0, 1e-9);
    // Both differences are negative, so the angle is about -2.79 rad. A plain arctangent of their
    // quotient would give 0.35 and point the star the opposite way.
    EXPECT_NEAR(b->angle, std::atan2(-96.2, -260.0), 1e-12);
}

TEST(StarPlan, StaysInItsRangesAndItsWindowInsideTheFrame)
{
    // Besides the large frame there is one barely over the 320 x 200 minimum, and one left of the
    // origin, where x is negative.
    const QList<QRectF> frames{QRectF(0, 0, 1440, 875), QRectF(1440, 40, 330, 205), QRectF(-800, 0, 800, 600)};
    ScriptedRandom random(42);
    int rightward = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::optional<Plan> plan = ShootingStarsController::planStar(frames, random);
        ASSERT_TRUE(plan);
        const QRectF& vf = plan->visibleFrame;
        ASSERT_TRUE(frames.contains(vf));
        // Taken relative to the chosen frame, so the same limits fit any width and origin. The two
        // directions mirror each other: 0.24 to 0.55 becomes 1 - 0.55 = 0.45 to 1 - 0.24 = 0.76.
        const double across = (plan->start.x() - vf.left()) / vf.width();
        if (plan->rightward) {
            ++rightward;
            EXPECT_GE(across, 0.24 - 1e-9);
            EXPECT_LE(across, 0.55 + 1e-9);
        } else {
            EXPECT_GE(across, 0.45 - 1e-9);
            EXPECT_LE(across, 0.76 + 1e-9);
        }
        EXPECT_LE(plan->span, 260.0);
        EXPECT_LT(plan->end.y(), plan->start.y());
        // The window never reaches beyond the chosen frame, and its corners
        // are whole points.
        EXPECT_TRUE(vf.contains(plan->window)) << i;
        EXPECT_EQ(plan->window.left(), std::floor(plan->window.left()));
        EXPECT_EQ(plan->window.width(), std::floor(plan->window.width()));
        // On the large frame the grown box needs no cut and holds the path.
        if (vf.width() == 1440) {
            EXPECT_TRUE(plan->window.contains(plan->end));
            EXPECT_TRUE(plan->window.contains(plan->start));
        }
    }
    // An even choice gives about 1000 of 2000 with a standard deviation near 22, so the margin of
    // 100 is more than four deviations.
    EXPECT_GT(rightward, 900);
    EXPECT_LT(rightward, 1100);
}

TEST(StarPlan, NoStarWithoutAFrameOfAtLeast320By200)
{
    ScriptedRandom random;
    EXPECT_FALSE(ShootingStarsController::planStar({}, random));
    // Each frame misses by one point in one dimension and is ample in the other, so both limits
    // are tested separately. Exactly 320 x 200 is accepted.
    EXPECT_FALSE(ShootingStarsController::planStar({QRectF(0, 0, 319, 900), QRectF(0, 0, 1000, 199)}, random));
    EXPECT_TRUE(ShootingStarsController::planStar({QRectF(0, 0, 320, 200)}, random));
}

TEST(StarLayer, HeadAtTheRootsPositionAndTwoMaskedTrails)
{
    const std::shared_ptr<Layer> star = ShootingStarsController::makeStar(80);
    EXPECT_EQ(star->bounds(), QRectF(0, 0, 80, 18));
    // The anchor is the middle of the right edge, (80, 9) in this box. The head's frame below is
    // centred on that point, 73 + 7 and 2 + 7, so the star is placed and turned about its head.
    EXPECT_EQ(star->anchorPoint(), QPointF(1.0, 0.5));
    ASSERT_EQ(star->sublayers().size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const auto trail = std::dynamic_pointer_cast<GradientLayer>(star->sublayers()[size_t(i)]);
        ASSERT_TRUE(trail && trail->mask());
        EXPECT_EQ(trail->frame(), QRectF(0, 0, 80, 18));
        EXPECT_EQ(trail->locations(), (QList<double>{0.0, 0.56, 1.0}));
    }
    EXPECT_NEAR(std::dynamic_pointer_cast<GradientLayer>(star->sublayers()[0])->colors().last().alphaF(), 0.19, 0.01);
    EXPECT_NEAR(std::dynamic_pointer_cast<GradientLayer>(star->sublayers()[1])->colors().last().alphaF(), 0.93, 0.01);
    const auto head = std::dynamic_pointer_cast<GradientLayer>(star->sublayers()[2]);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->type(), GradientLayer::Type::Radial);
    EXPECT_EQ(head->frame(), QRectF(73, 2, 14, 14));
}

TEST_F(Stars, PreviewShowsAStarAfterASecondThenEvery2Point9Seconds)
{
    ShootingStarsController stars(environment({QStringLiteral("--preview-stars")}));
    ASSERT_TRUE(stars.isPreview());
    stars.update(true, false);
    // A repeated update must not arm a second timer, or two chains of stars would run side by
    // side.
    stars.update(true, false);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    const double t0 = clock.monotonicSeconds();
    std::vector<double> shown;
    bool was = false;
    while (clock.monotonicSeconds() - t0 < 9.0) {
        scheduler.advance(0.05);
        // A star stays up for many steps of 0.05 s, so only the change from hidden to shown is
        // noted. The time noted can be one step late, hence the tolerance of 0.051.
        if (showing(stars) && !was)
            shown.push_back(clock.monotonicSeconds() - t0);
        was = showing(stars);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[0], 1.0, 0.051);
    EXPECT_NEAR(shown[1], 3.9, 0.051);
    EXPECT_NEAR(shown[2], 6.8, 0.051);
}

TEST_F(Stars, AStarShowsForNineTenthsOfASecondInItsOwnWindow)
{
    // Filled before update(), because the first wait takes this value; later draws come from the
    // seeded generator.
    random.script = {0.0};  // the first wait: 35 s
    ShootingStarsController stars(environment());
    stars.update(true, false);
    scheduler.advance(34.99);
    EXPECT_FALSE(stars.window());
    scheduler.advance(0.01);
    ASSERT_TRUE(showing(stars));
    OverlayWindow* window = stars.window();
    EXPECT_EQ(window->title(), QStringLiteral("Tarvo Shooting Star"));
    EXPECT_EQ(window->level(), WindowLevel::desktop() + 2);
    EXPECT_TRUE(QRectF(0, 0, 1440, 875).contains(window->frame()));
    ASSERT_EQ(window->rootLayer()->sublayers().size(), 1u);
    const LayerPtr star = window->rootLayer()->sublayers().front();
    // The layer's own opacity stays 0 while the animations supply what is seen, so brightness has
    // to be read through presentationAt().
    EXPECT_EQ(star->opacity(), 0.0);
    EXPECT_EQ(star->animationKeys(), (QStringList{QStringLiteral("flight"), QStringLiteral("twinkle")}));
    // Halfway through it is bright, on its way down.
    const LayerPresentation mid = star->presentationAt(clock.monotonicSeconds() + 0.45);
    EXPECT_GT(mid.opacity, 0.8);

    scheduler.advance(0.89);
    EXPECT_TRUE(stars.window());
    scheduler.advance(0.02);
    EXPECT_FALSE(stars.window());

    // The next one after 100-220 s.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return stars.window() != nullptr; }, 230.0, 0.5));
    // The earliest next star comes after this one's 0.9 s plus the shortest wait of 100 s; the 0.5
    // s is slack for the coarse search.
    EXPECT_GE(clock.monotonicSeconds() - (1000.0 + 35.0), 100.9 - 0.5);
}

TEST_F(Stars, ReducedMotionStopsAndClosesTheStarButAScreenChangeOnlyClosesIt)
{
    ShootingStarsController stars(environment({QStringLiteral("--preview-stars")}));
    stars.update(true, false);
    scheduler.advance(1.2);
    ASSERT_TRUE(showing(stars));
    stars.closeWindow();
    EXPECT_FALSE(stars.window());
    EXPECT_TRUE(stars.isRunning());
    // Closing the window leaves the schedule alone: from 1.2 s this reaches 4.1 s, inside the star
    // that starts at 3.9 s.
    scheduler.advance(2.9);
    ASSERT_TRUE(showing(stars));

    stars.update(true, true);
    EXPECT_FALSE(stars.window());
    EXPECT_FALSE(stars.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(10.0);
    EXPECT_FALSE(stars.window());
}

TEST_F(Stars, SmallScreensNeverGetAStar)
{
    // The first screen is tall enough but 300 wide, the second wide enough but 190 high.
    screens = {VisitorScreen{QRectF(0, 0, 300, 900), QRectF(0, 0, 300, 880)},
        VisitorScreen{QRectF(300, 0, 1000, 190), QRectF(300, 0, 1000, 190)}};
    ShootingStarsController stars(environment({QStringLiteral("--preview-stars")}));
    stars.update(true, false);
    for (int i = 0; i < 200; ++i) {
        scheduler.advance(0.1);
        ASSERT_FALSE(stars.window());
    }
    EXPECT_TRUE(stars.isRunning());
}

TEST_F(Stars, NoStarOnAHiddenScreen)
{
    ShootingStarsController stars(environment({QStringLiteral("--preview-stars")}));
    stars.update(true, false);
    // The fixture judges a rectangle by its centre, and the centre of the visible frame, (720,
    // 437.5), lies in the full frame hidden here.
    hideScreens({screens[0].frame});
    for (int i = 0; i < 100; ++i) {
        scheduler.advance(0.1);
        ASSERT_FALSE(stars.window());
    }
    EXPECT_TRUE(stars.isRunning());
    hideScreens({});
    // Nothing restarts the controller; 5 s is longer than the preview's 2.9 s interval, so the
    // schedule that kept running must bring a star by itself.
    ASSERT_TRUE(scheduler.advanceUntil([&] { return showing(stars); }, 5.0, 0.05));
}
