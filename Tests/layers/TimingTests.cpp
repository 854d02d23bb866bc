// Timing maths: curves, keyframes, per-animation offsets, hierarchical time.
#include "LayerTestSupport.h"

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/TimingFunction.h"

#include <cmath>

namespace {

TEST(TimingFunctionTest, CurvesKeepTheirEndsAndShape)
{
    for (const TimingFunction& f : {TimingFunction::linear(), TimingFunction::easeIn(), TimingFunction::easeOut(),
                                    TimingFunction::easeInEaseOut(), TimingFunction::defaultCurve()}) {
        EXPECT_DOUBLE_EQ(f.valueAt(0.0), 0.0);
        EXPECT_DOUBLE_EQ(f.valueAt(1.0), 1.0);
        EXPECT_DOUBLE_EQ(f.valueAt(-3.0), 0.0);
        EXPECT_DOUBLE_EQ(f.valueAt(7.0), 1.0);
        double previous = 0.0;
        for (int i = 1; i <= 100; ++i) {
            const double v = f.valueAt(i / 100.0);
            EXPECT_GE(v, previous - 1e-12);
            previous = v;
        }
    }
    const TimingFunction ease = TimingFunction::easeInEaseOut();
    EXPECT_NEAR(ease.valueAt(0.5), 0.5, 1e-9);
    EXPECT_NEAR(ease.valueAt(0.25) + ease.valueAt(0.75), 1.0, 1e-9);
    EXPECT_LT(ease.valueAt(0.25), 0.25);
    // Ease-out is fast at first: (0, 0, 0.58, 1) at x = 0.5 gives 0.6846.
    EXPECT_NEAR(TimingFunction::easeOut().valueAt(0.5), 0.6846, 1e-3);
    EXPECT_DOUBLE_EQ(TimingFunction::linear().valueAt(0.3), 0.3);
}

using KeyframeTest = LayerTest;

TEST_F(KeyframeTest, OpacityKeyframesWithKeyTimesHitTheirValues)
{
    // A lightning flash: 0.62 s through five values at uneven key times.
    auto layer = Layer::create();
    layer->setOpacity(0.0);
    KeyframeAnimation flash(QStringLiteral("opacity"));
    flash.setValues({0.0, 0.34, 0.04, 0.22, 0.0});
    flash.setKeyTimes({0.0, 0.12, 0.3, 0.45, 1.0});
    flash.setDuration(0.62);
    flash.setBeginTime(10.0);
    layer->addAnimation(flash, QStringLiteral("lightning"));

    const struct
    {
        double t;        // layer time
        double opacity;
    } cases[] = {
        {9.9, 0.0},                       // not started: the model value
        {10.0, 0.0},
        {10.0 + 0.06 * 0.62, 0.17},       // half way up the first stretch
        {10.0 + 0.12 * 0.62, 0.34},
        {10.0 + 0.21 * 0.62, 0.19},
        {10.0 + 0.3 * 0.62, 0.04},
        {10.0 + 0.45 * 0.62, 0.22},
        {10.0 + 0.725 * 0.62, 0.11},
        {10.62, 0.0},                     // ended: the model value again
    };
    for (const auto& c : cases)
        EXPECT_NEAR(layer->presentationAtLocalTime(c.t).opacity, c.opacity, 1e-9) << "t = " << c.t;
}

TEST_F(KeyframeTest, EvenKeyframesWithSegmentCurvesAndWholeCurve)
{
    KeyframeAnimation a(QStringLiteral("position.x"));
    a.setValues({0.0, 10.0, 30.0});
    EXPECT_DOUBLE_EQ(a.valueAtProgress(0.25).x, 5.0);
    EXPECT_DOUBLE_EQ(a.valueAtProgress(0.75).x, 20.0);
    a.setTimingFunctions({TimingFunction::easeInEaseOut(), TimingFunction::linear()});
    EXPECT_NEAR(a.valueAtProgress(0.25).x, 5.0, 1e-9);   // the middle of a symmetric curve
    EXPECT_LT(a.valueAtProgress(0.1).x, 2.0);
    EXPECT_DOUBLE_EQ(a.valueAtProgress(0.75).x, 20.0);

    // The animation's own curve eases the whole iteration.
    auto layer = Layer::create();
    KeyframeAnimation whole(QStringLiteral("position.x"));
    whole.setValues({0.0, 100.0});
    whole.setDuration(1.0);
    whole.setBeginTime(1.0);
    whole.setTimingFunction(TimingFunction::easeOut());
    layer->addAnimation(whole);
    EXPECT_NEAR(layer->presentationAtLocalTime(1.5).position.x(), 68.46, 0.1);
}

TEST_F(KeyframeTest, EndlessRepeatWithTimeOffsetStartsMidPath)
{
    // A falling flake: from h + 24 to -24 over Ty, placed at fraction X of
    // its path at its start.
    const double h = 1000.0;
    const double ty = 16.0;
    const double x = 0.25;
    auto flake = Layer::create();
    KeyframeAnimation fall(QStringLiteral("position.y"));
    fall.setValues({h + 24.0, -24.0});
    fall.setDuration(ty);
    fall.setRepeatCount(Animation::Forever);
    fall.setTimeOffset(x * ty);
    fall.setBeginTime(50.0);
    flake->addAnimation(fall, QStringLiteral("position.y"));

    const double span = h + 48.0;
    const struct
    {
        double since;
        double y;
    } cases[] = {
        {0.0, h + 24.0 - 0.25 * span},
        {4.0, h + 24.0 - 0.5 * span},
        {12.0 - 1e-9, -24.0 + 1e-9 * span / ty},   // just before the wrap
        {12.0, h + 24.0},                           // wrapped to the top
        {16.0 * 1000 + 4.0, h + 24.0 - 0.5 * span}, // many repeats later
    };
    for (const auto& c : cases)
        EXPECT_NEAR(flake->presentationAtLocalTime(50.0 + c.since).position.y(), c.y, 1e-6) << c.since;
    EXPECT_TRUE(flake->isAnimatingAt(1e9));
}

TEST_F(KeyframeTest, FiniteRepeatsAndSpeedOfTheAnimation)
{
    auto layer = Layer::create();
    BasicAnimation move(QStringLiteral("position"));
    move.setFromValue(QPointF(0, 0));
    move.setToValue(QPointF(10, 20));
    move.setDuration(2.0);
    move.setRepeatCount(1.5);
    move.setSpeed(2.0);
    move.setBeginTime(1.0);
    layer->setPosition(QPointF(-5, -5));
    layer->addAnimation(move);
    // Active time runs twice as fast: 0.5 s of layer time is 1 s of active.
    EXPECT_EQ(layer->presentationAtLocalTime(1.5).position, QPointF(5, 10));
    // Second iteration, half the duration in (total active 3 s = 1.5 s layer).
    EXPECT_EQ(layer->presentationAtLocalTime(2.25).position, QPointF(2.5, 5));
    EXPECT_EQ(layer->presentationAtLocalTime(2.5).position, QPointF(-5, -5));
}

using LayerTimeTest = LayerTest;

TEST_F(LayerTimeTest, ConvertTimeThroughBeginOffsetAndSpeed)
{
    auto root = Layer::create();
    auto mid = Layer::create();
    auto leaf = Layer::create();
    root->addSublayer(mid);
    mid->addSublayer(leaf);
    mid->setSpeed(2.0);             // re-bases; the explicit values below win
    mid->setBeginTime(10.0);
    mid->setTimeOffset(3.0);
    leaf->setSpeed(0.5);
    leaf->setBeginTime(0.0);
    leaf->setTimeOffset(1.0);

    // mid(t) = (t - 10) * 2 + 3; leaf(t) = mid(t) * 0.5 + 1.
    const struct
    {
        double media;
        double mid;
        double leaf;
    } cases[] = {{10.0, 3.0, 2.5}, {11.0, 5.0, 3.5}, {100.0, 183.0, 92.5}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(mid->convertTime(c.media, nullptr), c.mid);
        EXPECT_DOUBLE_EQ(leaf->convertTime(c.media, nullptr), c.leaf);
        EXPECT_DOUBLE_EQ(leaf->convertTime(c.mid, mid.get()), c.leaf);
        EXPECT_DOUBLE_EQ(root->convertTime(c.leaf, leaf.get()), c.media);
    }
}

TEST_F(LayerTimeTest, SpeedChangeReBasesWithoutAJump)
{
    // A night slow-down: the container's speed goes to 0.55 mid-fall.
    auto container = Layer::create();
    auto flake = Layer::create();
    container->addSublayer(flake);
    KeyframeAnimation fall(QStringLiteral("position.y"));
    fall.setValues({1000.0, 0.0});
    fall.setDuration(100.0);
    fall.setBeginTime(100.0);        // starts now
    flake->addAnimation(fall);

    clock.advance(20.0);
    const double before = flake->presentation().position.y();
    EXPECT_DOUBLE_EQ(before, 800.0);
    container->setSpeed(0.55);
    EXPECT_DOUBLE_EQ(flake->presentation().position.y(), before);
    clock.advance(10.0);
    EXPECT_NEAR(flake->presentation().position.y(), 800.0 - 10.0 * 0.55 * 10.0, 1e-9);

    // The explicit re-base (begin = parent time, offset = local time, then
    // speed) lands on the same numbers.
    const double t = MediaClock::now();
    const double t0 = container->convertTime(t, nullptr);
    container->setBeginTime(t);
    container->setTimeOffset(t0);
    container->setSpeed(1.0);
    EXPECT_NEAR(flake->presentation().position.y(), 745.0, 1e-9);
    clock.advance(5.0);
    EXPECT_NEAR(flake->presentation().position.y(), 695.0, 1e-9);
}

TEST_F(LayerTimeTest, SpeedZeroFreezesInPlaceAndResumes)
{
    auto backing = Layer::create();
    auto sprite = Layer::create();
    backing->addSublayer(sprite);
    BasicAnimation slide(QStringLiteral("position.x"));
    slide.setFromValue(0.0);
    slide.setToValue(100.0);
    slide.setDuration(10.0);
    slide.setBeginTime(100.0);
    sprite->addAnimation(slide, QStringLiteral("slide"));

    clock.advance(3.0);
    backing->setSpeed(0.0);
    EXPECT_DOUBLE_EQ(sprite->presentation().position.x(), 30.0);
    clock.advance(1000.0);
    EXPECT_DOUBLE_EQ(sprite->presentation().position.x(), 30.0);
    EXPECT_FALSE(sprite->isTimeRunning());
    backing->setSpeed(1.0);
    EXPECT_DOUBLE_EQ(sprite->presentation().position.x(), 30.0);
    clock.advance(2.0);
    EXPECT_DOUBLE_EQ(sprite->presentation().position.x(), 50.0);
    ASSERT_NE(sprite->animation(QStringLiteral("slide")), nullptr);
}

TEST_F(LayerTimeTest, ZeroBeginTimeMeansWhenTheLayerJoinsAHostedTree)
{
    LayerHost host;
    auto root = Layer::create();
    host.setRootLayer(root);
    auto slowed = Layer::create();
    root->addSublayer(slowed);
    slowed->setSpeed(0.5);

    // Built apart, animated, then added: it starts when added, in the
    // container's local time.
    auto field = Layer::create();
    BasicAnimation fade(QStringLiteral("opacity"));
    fade.setFromValue(0.0);
    fade.setToValue(1.0);
    fade.setDuration(4.0);
    field->addAnimation(fade, QStringLiteral("fade"));
    clock.advance(7.0);
    slowed->addSublayer(field);
    EXPECT_DOUBLE_EQ(field->animation(QStringLiteral("fade"))->beginTime(), field->currentTime());
    EXPECT_DOUBLE_EQ(field->presentation().opacity, 0.0);
    clock.advance(4.0);   // 2 s of the slowed container's time
    EXPECT_DOUBLE_EQ(field->presentation().opacity, 0.5);

    // Added to a layer already in the tree: starts at once.
    auto other = Layer::create();
    root->addSublayer(other);
    other->addAnimation(fade, QStringLiteral("fade"));
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(other->presentation().opacity, 0.25);
}

} // namespace
