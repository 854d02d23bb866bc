/*
 * Checks where the toys stand, when the sled moves and when everything is hidden, by comparing
 * layer and panel state after single updates. Nearly every test starts with tick(), which lays out
 * from the host width, the floor height and the visible frame, then changes one input and ticks
 * again. Times are read from the fake clock, so animation values can be compared exactly. The toys
 * stand on the bottom of the safe area, while the floor height places only the snow ground.
 */
#include "ToysTestSupport.h"

#include <cmath>

TEST_F(ToysTest, ConstructionLeavesEverythingHiddenInTheBackground)
{
    EXPECT_TRUE(toys->root()->isHidden());
    EXPECT_TRUE(toys->backgroundRoot()->isHidden());
    EXPECT_EQ(toys->root()->name(), QStringLiteral("Winter toys · foreground"));
    EXPECT_EQ(toys->backgroundRoot()->name(), QStringLiteral("Winter toys · background"));
    EXPECT_EQ(toys->root()->superlayer(), window->rootLayer().get());
    EXPECT_EQ(toys->backgroundRoot()->superlayer(), ground->rootLayer().get());
    const QString titles[] = {"Tarvo Toy Tree 1", "Tarvo Toy Tree 2", "Tarvo Toy Tree 3",
                              "Tarvo Toy Snowball 1", "Tarvo Toy Snowball 2", "Tarvo Toy Snowball 3",
                              "Tarvo Toy Snowball 4", "Tarvo Toy Snowball 5", "Tarvo Toy Snowball 6",
                              "Tarvo Toy Plough"};
    // The ground first, then the pictures in list order.
    const auto& children = toys->backgroundRoot()->sublayers();
    // Ten toys and the ground layer. This must hold before the loop, which indexes the list one
    // past the toy's own number.
    ASSERT_EQ(children.size(), 11u);
    EXPECT_EQ(children[0], toys->ground());
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[size_t(i + 1)], toys->toyArt(i));
        EXPECT_EQ(toys->toyArt(i)->name(), titles[i]);
        EXPECT_EQ(toys->toyPanel(i)->title(), titles[i]);
        EXPECT_FALSE(toys->toyPanel(i)->isVisible());
    }
    EXPECT_EQ(toys->toyArt(Plough)->anchorPoint(), QPointF(0.97, 0));
    // The second tree is the first one at 0.71 of its size: 54 * 0.71 = 38.34 points wide.
    EXPECT_EQ(toys->toyArt(Tree2)->bounds().size(), QSizeF(38.34, 52.54));
    EXPECT_EQ(toys->sledArt()->bounds(), QRectF(0, 0, 86, 46));
}

TEST_F(ToysTest, HomePlacesOnAWideScreen)
{
    tick();
    EXPECT_FALSE(toys->root()->isHidden());
    EXPECT_FALSE(toys->backgroundRoot()->isHidden());
    EXPECT_EQ(toys->scale(), 1.0);
    // Toys of the left group count from the left edge and those of the right group from the right
    // edge, so the first ball on the right stands at 1440 - 86 = 1354.
    const double homes[] = {39, 83, kWidth - 42, 122, 157, 186, kWidth - 86, kWidth - 121, kWidth - 150, kWidth - 176};
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inBackground(i));
        EXPECT_DOUBLE_EQ(position(i).x(), homes[i]);
        EXPECT_EQ(position(i).y(), 0.0);
        EXPECT_FALSE(toys->toyArt(i)->isHidden());
        // Each panel lies over its picture, below the user's windows.
        WinterToyPanel* panel = toys->toyPanel(i);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->level(), -1);
        EXPECT_EQ(panel->frame(), toys->toyArt(i)->frame().translated(window->frame().topLeft()));
    }
    // The floor of 12 moves the snow ground only; the toys above stay at y 0.
    EXPECT_EQ(toys->ground()->position(), QPointF(0, 12));
}

TEST_F(ToysTest, ANarrowSafeAreaScalesEveryToyAndOffset)
{
    visible = QRectF(100, 0, 400, kHeight); // a dock covers the rest of the side
    tick();
    // The scale is the safe width over 510, here about 0.784. Offsets shrink with the pictures and
    // count from the safe edges: 100 + 30.6 = 130.6 for the tree, 500 - 67.5 = 432.5 for the ball.
    const double s = 400.0 / 510.0;
    EXPECT_DOUBLE_EQ(toys->scale(), s);
    EXPECT_EQ(toys->safeArea(), QRectF(100, 0, 400, kHeight));
    EXPECT_DOUBLE_EQ(position(Tree1).x(), 100 + 39 * s);
    EXPECT_DOUBLE_EQ(position(Ball4).x(), 500 - 86 * s);
    EXPECT_EQ(toys->toyArt(Tree1)->affineTransform(), QTransform::fromScale(s, s));
    EXPECT_EQ(toys->toyArt(Tree1)->frame().width(), 54 * s);
}

TEST_F(ToysTest, APanelAlongTheBottomRaisesTheFloor)
{
    // A 26-point taskbar along the bottom and a dock at the left: the toys
    // stand on the taskbar's top edge, whole, inside the free area.
    visible = QRectF(48, 26, kWidth - 48, kHeight - 26);
    tick();
    EXPECT_EQ(toys->safeArea(), QRectF(48, 26, kWidth - 48, kHeight - 26));
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(position(i).y(), 26.0);
        WinterToyPanel* panel = toys->toyPanel(i);
        EXPECT_TRUE(panel->isVisible());
        // Nothing of a picture is cut: its panel covers it whole.
        EXPECT_EQ(panel->frame(), toys->toyArt(i)->frame().translated(window->frame().topLeft()));
    }
    // The remaining 1392 points are still wide enough for full size, so the home place is shifted
    // by the dock but not scaled.
    EXPECT_DOUBLE_EQ(position(Tree1).x(), 48 + 39);
}

TEST_F(ToysTest, AFloorOutsideTheHostIsClamped)
{
    struct Case
    {
        double floorY;
        double expected;
    };
    // Finite floors are held between 0 and the host's height. A floor that is not a number stops
    // the toys instead, as a later test shows.
    for (const Case c : {Case{-5, 0}, Case{40, 40}, Case{2000, kHeight}}) {
        tick(kWidth, c.floorY);
        EXPECT_EQ(toys->ground()->position().y(), c.expected) << c.floorY;
    }
}

TEST_F(ToysTest, SledGlidesInAnEndlessCycleThatKeepsItsPhase)
{
    struct Case
    {
        double width;
        double crossing;
    };
    // The sled travels the width plus 56 points beyond either edge at 185 points a second, held
    // between 4 and 14 seconds. 1440 gives 1552 / 185 = 8.39 s; 500 would give 3.3 and is raised
    // to 4; 3000 would give 16.8 and is cut to 14.
    for (const Case c : {Case{1440, (1440 + 112) / 185.0}, Case{500, 4}, Case{3000, 14}}) {
        SCOPED_TRACE(c.width);
        // Without the stop the next width would carry on the old cycle, and the times below,
        // counted from now(), would not fit.
        toys->stop();
        tick(c.width);
        const auto* glide = dynamic_cast<const KeyframeAnimation*>(toys->sled()->animation(QStringLiteral("glide")));
        ASSERT_NE(glide, nullptr);
        const double cycle = 1.7 + c.crossing + 6;
        EXPECT_NEAR(glide->duration(), cycle, 1e-9);
        EXPECT_EQ(glide->repeatCount(), Animation::Forever);
        // The layer's own position stays at the start; only the presented position moves.
        EXPECT_EQ(toys->sled()->position(), QPointF(-56, 0));
        // Off the left edge for 1.7 s, across, then 6 s off the right edge.
        EXPECT_NEAR(toys->sled()->presentationAt(now() + 1.0).position.x(), -56, 1e-6);
        // Half way between -56 and width + 56 is the middle of the screen.
        EXPECT_NEAR(toys->sled()->presentationAt(now() + 1.7 + c.crossing / 2).position.x(), c.width / 2, 1e-3);
        EXPECT_NEAR(toys->sled()->presentationAt(now() + cycle - 1).position.x(), c.width + 56, 1e-6);
        EXPECT_EQ(toys->sledArt()->affineTransform(), QTransform::fromScale(std::min(c.width / 350, 1.0), std::min(c.width / 350, 1.0)));
    }

    // A relayout five seconds in carries on where the sled was.
    toys->stop();
    tick(1440);
    const double started = now();
    clock.advance(5);
    const double before = toys->sled()->presentationAt(now()).position.x();
    tick(1200);
    EXPECT_EQ(toys->motionStart(), started);
    const double cycle1200 = 1.7 + (1200 + 112) / 185.0 + 6;
    const auto* glide = toys->sled()->animation(QStringLiteral("glide"));
    // The new animation begins in the past by the time already spent, reduced to one cycle. A
    // cycle at 1200 lasts 1.7 + 7.09 + 6 = 14.79 s, so the 5 seconds stay 5 here.
    EXPECT_NEAR(toys->sled()->currentTime() - glide->beginTime(), std::fmod(5.0, cycle1200), 1e-9);
    // Guards the check above: 5 s is past the 1.7 s wait, so the sled was not simply parked at the
    // left.
    EXPECT_GT(before, -56); // it was moving

    // Switching the sled off and on starts a new cycle at the next update.
    toys->setVisibility(true, false, true, true);
    EXPECT_TRUE(toys->sled()->isHidden());
    EXPECT_EQ(toys->sled()->animation(QStringLiteral("glide")), nullptr);
    EXPECT_FALSE(toys->motionStart().has_value());
    clock.advance(2);
    toys->setVisibility(true, true, true, true);
    tick(1200);
    EXPECT_EQ(toys->motionStart(), now());
}

TEST_F(ToysTest, WithReducedMotionTheSledStandsStill)
{
    struct Case
    {
        double width;
        double x;
    };
    // The still sled stands at 22 % of the width, but no nearer than 186 points times its scale.
    // 1440 gives 316.8; 800 would give 176 and is raised to 186; 300 is also scaled by 300 / 350,
    // giving about 159.4.
    for (const Case c : {Case{1440, 316.8}, Case{800, 186}, Case{300, 186 * 300 / 350.0}}) {
        SCOPED_TRACE(c.width);
        tick(c.width, 12, true);
        EXPECT_EQ(toys->sled()->animation(QStringLiteral("glide")), nullptr);
        EXPECT_NEAR(toys->sled()->position().x(), c.x, 1e-9);
        EXPECT_FALSE(toys->motionStart().has_value());
    }
}

TEST_F(ToysTest, AnUnchangedTickTouchesNothing)
{
    tick();
    std::vector<quint64> generations;
    std::vector<int> shapes;
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        generations.push_back(toys->toyArt(i)->displayGeneration());
        // The two counts are added so that panel work of either kind shows up as a change.
        shapes.push_back(toys->toyPanel(i)->shapeCount() + toys->toyPanel(i)->drawCount());
    }
    const quint64 rootGeneration = toys->root()->displayGeneration();
    const quint64 sledGeneration = toys->sled()->displayGeneration();
    for (int k = 0; k < 5; ++k) {
        // The sled glides during these steps, yet its generation must stay the same: the running
        // animation moves it without changes to the layer.
        clock.advance(0.12);
        tick();
    }
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        EXPECT_EQ(toys->toyArt(i)->displayGeneration(), generations[size_t(i)]) << i;
        EXPECT_EQ(toys->toyPanel(i)->shapeCount() + toys->toyPanel(i)->drawCount(), shapes[size_t(i)]) << i;
    }
    EXPECT_EQ(toys->root()->displayGeneration(), rootGeneration);
    EXPECT_EQ(toys->sled()->displayGeneration(), sledGeneration);

    // Panels all out while the ground window shows: the next tick brings
    // them back without a relayout.
    for (int i = 0; i < WinterToys::toyCount; ++i)
        toys->toyPanel(i)->orderOut();
    tick();
    for (int i = 0; i < WinterToys::toyCount; ++i)
        EXPECT_TRUE(toys->toyPanel(i)->isVisible()) << i;
}

TEST_F(ToysTest, InputThatCannotBeLaidOutStopsTheToys)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double width;
        double floorY;
        double time;
    };
    const Case cases[] = {{"no width", 0, 12, 1}, {"NaN width", nan, 12, 1}, {"infinite width", inf, 12, 1},
                          {"NaN floor", kWidth, nan, 1}, {"infinite time", kWidth, 12, inf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good update before each case also proves that the toys recover from the bad input of
        // the case before.
        tick();
        ASSERT_FALSE(toys->root()->isHidden());
        // A time of 1 in the table stands for the current time; other values are passed as they
        // are.
        toys->update(c.width, c.floorY, c.time == 1 ? now() : c.time, false);
        EXPECT_TRUE(toys->root()->isHidden());
        EXPECT_TRUE(toys->backgroundRoot()->isHidden());
        for (int i = 0; i < WinterToys::toyCount; ++i)
            EXPECT_FALSE(toys->toyPanel(i)->isVisible()) << i;
        EXPECT_EQ(toys->sled()->animation(QStringLiteral("glide")), nullptr);
    }

    // A host layer without height.
    tick();
    // Done last because the host layer keeps this empty height, and no later update in the test
    // could lay the toys out.
    window->rootLayer()->setBounds(QRectF(0, 0, kWidth, 0));
    tick();
    EXPECT_TRUE(toys->root()->isHidden());
}

TEST_F(ToysTest, SwitchesHideTheirKindAndUnchangedSwitchesDoNothing)
{
    tick();
    const quint64 generation = toys->toyArt(Tree1)->displayGeneration();
    toys->setVisibility(true, true, true, true);
    // Setting the switches to the values they already have must not touch the layers.
    EXPECT_EQ(toys->toyArt(Tree1)->displayGeneration(), generation);

    toys->setVisibility(true, true, false, true);
    for (int i : {Tree1, Tree2, Tree3}) {
        EXPECT_TRUE(toys->toyArt(i)->isHidden()) << i;
        EXPECT_FALSE(toys->toyPanel(i)->isVisible()) << i;
    }
    EXPECT_FALSE(toys->toyArt(Ball1)->isHidden());
    EXPECT_TRUE(toys->toyPanel(Ball1)->isVisible());

    // The third switch covers the trees and the fourth the snowballs. With the first off as well,
    // the plough is hidden too, and only the sled is left.
    toys->setVisibility(false, true, false, false);
    for (int i = 0; i < WinterToys::toyCount; ++i)
        EXPECT_TRUE(toys->toyArt(i)->isHidden()) << i;
    EXPECT_FALSE(toys->sled()->isHidden());
}

TEST_F(ToysTest, AfterStopEveryToyComesBackWhereItStood)
{
    toys->setLedges({{77, 300, 500, std::vector<std::pair<double, double>>{{300, 700}}}});
    tick();
    // Released 5 points above the snow at y 500, which is within reach, so the tree stands on the
    // ledge.
    drag(Tree1, QPointF(400, 505));      // onto the window
    drag(Ball2, QPointF(700, 0));        // somewhere on the ground
    // The target is read after the lower ball has moved. 22 is that ball's height of 25 less an
    // overlap of 3.
    drag(Ball3, position(Ball2) + QPointF(0, 22)); // onto the ball
    settle(2);
    ASSERT_TRUE(inForeground(Tree1));
    ASSERT_EQ(toys->toySupport(Ball3), Ball2);
    std::vector<QPointF> before;
    for (int i = 0; i < WinterToys::toyCount; ++i)
        before.push_back(position(i));

    toys->stop();
    for (int i = 0; i < WinterToys::toyCount; ++i) {
        // Even the tree on the window goes to the background while stopped, though its ledge is
        // remembered.
        EXPECT_TRUE(inBackground(i)) << i;
        EXPECT_FALSE(toys->toyPanel(i)->isVisible()) << i;
    }
    EXPECT_FALSE(toys->motionStart().has_value());
    clock.advance(10);
    tick();
    for (int i = 0; i < WinterToys::toyCount; ++i)
        EXPECT_EQ(position(i), before[size_t(i)]) << i;
    // The ledges were not set again, so stop() must have kept both them and the tree's place on
    // one.
    EXPECT_TRUE(inForeground(Tree1));
    EXPECT_TRUE(toys->toyPanel(Tree1)->isVisible());
    EXPECT_EQ(toys->toyPanel(Tree1)->level(), WindowLevel::floating());
}

TEST_F(ToysTest, ToysStandingStillAskForNoFrames)
{
    // Only the gliding sled animates; with it still, neither window needs
    // a frame once the toys have landed.
    tick(kWidth, 12, true);
    // Lets work left over from showing the panels finish, so that it is not mistaken for a lasting
    // need for frames.
    settle(0.1);
    EXPECT_FALSE(window->layerHost().needsFrames());
    EXPECT_FALSE(ground->layerHost().needsFrames());

    // Only the motion setting differs from the update before, and that alone must start the glide.
    // The sled belongs to the ground window, so the request for frames appears there.
    tick(kWidth, 12, false);
    EXPECT_TRUE(ground->layerHost().needsFrames());
    // Hiding the sled removes its animation, and with it the last reason for either window to
    // draw.
    toys->setVisibility(true, false, true, true);
    settle(0.1);
    EXPECT_FALSE(ground->layerHost().needsFrames());
    EXPECT_FALSE(window->layerHost().needsFrames());
}
