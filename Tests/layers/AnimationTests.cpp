// Keyed animations, removal on completion, completion order and safety,
// transactions, groups and contents transitions.
#include "LayerTestSupport.h"

#include "platform/layers/AnimationCompletions.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/Transaction.h"
#include "platform/layers/Transition.h"

#include <QImage>

#include <string>
#include <vector>

namespace {

// Tests move time by hand: advancing the clock changes what presentation() reports, and
// host.tick() then retires what has ended and runs completions. The log records the order in which
// they ran.
class AnimationTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        host.setRootLayer(root);
    }

    // Sets no timing function, and the tests count on even progress: 0 to 100 over 1 s reads 50 at
    // 0.5 s.
    BasicAnimation slide(double from, double to, double duration) const
    {
        BasicAnimation a(QStringLiteral("position.x"));
        a.setFromValue(from);
        a.setToValue(to);
        a.setDuration(duration);
        return a;
    }

    LayerHost host;
    LayerPtr root = Layer::create();
    std::vector<std::string> log;
};

TEST_F(AnimationTest, FinishedAnimationIsRemovedBeforeItsCompletionAndTheModelShows)
{
    auto layer = Layer::create();
    root->addSublayer(layer);
    // The model value differs from both ends of the slide, so the last check can tell a return to
    // the model from a held end value of 100.
    layer->setPosition(QPointF(7, 0));
    BasicAnimation a = slide(0, 100, 1.0);
    bool seenRemoved = false;
    // The layer keeps the animation and the animation keeps this callback, so a strong pointer
    // here would make the layer hold itself alive.
    a.setCompletion([&, weak = std::weak_ptr<Layer>(layer)](bool finished) {
        log.push_back(finished ? "finished" : "cut");
        // Looks the key up from inside the completion, which shows that removal comes first.
        if (auto l = weak.lock())
            seenRemoved = l->animation(QStringLiteral("slide")) == nullptr;
    });
    layer->addAnimation(a, QStringLiteral("slide"));

    clock.advance(0.5);
    host.tick();
    EXPECT_DOUBLE_EQ(layer->presentation().position.x(), 50.0);
    EXPECT_TRUE(log.empty());

    // Lands exactly on the duration, which already counts as finished.
    clock.advance(0.5);
    host.tick();
    ASSERT_EQ(log, std::vector<std::string>{"finished"});
    EXPECT_TRUE(seenRemoved);
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_DOUBLE_EQ(layer->presentation().position.x(), 7.0);
}

TEST_F(AnimationTest, CompletionsRunInTheOrderTheAnimationsEnded)
{
    // Three layers in tree order whose animations end in another order; one
    // late tick finds them all over.
    const double durations[] = {0.9, 0.3, 0.6};
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        auto layer = Layer::create();
        root->addSublayer(layer);
        BasicAnimation a = slide(0, 1, durations[i]);
        // The name is copied into the callback, which runs long after this loop step is over.
        a.setCompletion([this, name = names[i]](bool) { log.push_back(name); });
        layer->addAnimation(a, QStringLiteral("slide"));
    }
    // All three are over by now. Sorted by end time, 0.3, 0.6 and 0.9 give b, c, a, whereas tree
    // order would give a, b, c.
    clock.advance(2.0);
    host.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(AnimationTest, ReplacingUnderAKeyCutsTheOldOne)
{
    auto layer = Layer::create();
    root->addSublayer(layer);
    BasicAnimation first = slide(0, 10, 5.0);
    first.setCompletion([this](bool finished) { log.push_back(finished ? "first done" : "first cut"); });
    BasicAnimation second = slide(100, 200, 1.0);
    second.setCompletion([this](bool finished) { log.push_back(finished ? "second done" : "second cut"); });
    layer->addAnimation(first, QStringLiteral("move"));
    layer->addAnimation(second, QStringLiteral("move"));
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("move")});
    EXPECT_TRUE(log.empty());   // completions never run inside the change
    // Delivers the queued completion without a tick, so no time needs to pass for the cut to be
    // reported.
    AnimationCompletions::flush();
    EXPECT_EQ(log, std::vector<std::string>{"first cut"});
    clock.advance(0.5);
    // Half of the second slide, from 100 to 200. No tick comes before it, as presentation() works
    // from the current time.
    EXPECT_DOUBLE_EQ(layer->presentation().position.x(), 150.0);
    clock.advance(1.0);
    host.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"first cut", "second done"}));

    // The same animation object can be added again after being cut, and its completion reports
    // again.
    layer->addAnimation(first, QStringLiteral("move"));
    layer->removeAnimation(QStringLiteral("move"));
    layer->removeAnimation(QStringLiteral("nothing here"));
    AnimationCompletions::flush();
    // The last entry was "second done" before this, so "first cut" at the end must be a new one.
    EXPECT_EQ(log.back(), "first cut");
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationTest, CompletionIsSafeWhenTheLayerIsGone)
{
    auto layer = Layer::create();
    root->addSublayer(layer);
    std::weak_ptr<Layer> weak = layer;
    bool ran = false;
    // Starts as true so that the false checked at the end can only come from the completion.
    bool finishedFlag = true;
    BasicAnimation a = slide(0, 1, 1.0);
    // Holds its own copy of the weak pointer and expects it to be empty: the completion runs after
    // the layer is destroyed, not during it.
    a.setCompletion([&, weak](bool finished) {
        ran = true;
        finishedFlag = finished;
        EXPECT_EQ(weak.lock(), nullptr);
    });
    layer->addAnimation(a, QStringLiteral("slide"));
    // The tree and the local pointer both own the layer, so both have to let go before it is
    // destroyed.
    layer->removeFromSuperlayer();
    layer.reset();                 // destroyed with its animation running
    EXPECT_FALSE(ran);
    // The completion is still delivered by the host's tick, though the layer has left its tree.
    host.tick();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(finishedFlag);
}

TEST_F(AnimationTest, RemovedLayerKeepsItsAnimationsAcrossAMove)
{
    auto a = Layer::create();
    auto b = Layer::create();
    auto sprite = Layer::create();
    root->addSublayer(a);
    root->addSublayer(b);
    a->addSublayer(sprite);
    sprite->addAnimation(slide(0, 100, 10.0), QStringLiteral("landing"));
    clock.advance(2.0);
    // Adding to a new parent takes the layer out of the old one without a separate removal. The
    // animation keeps its start time: 2 s of 10 s gives 20, where a restart would give 0.
    b->addSublayer(sprite);        // moves it
    EXPECT_EQ(sprite->superlayer(), b.get());
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_DOUBLE_EQ(sprite->presentation().position.x(), 20.0);
}

TEST_F(AnimationTest, TransactionCompletionWaitsForItsAnimations)
{
    auto layer = Layer::create();
    root->addSublayer(layer);
    int calls = 0;
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setCompletion([&] { ++calls; });
    // Animations added between begin and commit are the ones the completion waits for, and the
    // longest decides: at 1.5 s the first is over but the second is not, and at 2.5 s both are.
    // The 9 s animation is still running then and does not delay it.
    layer->addAnimation(slide(0, 1, 1.0), QStringLiteral("one"));
    layer->addAnimation(slide(0, 1, 2.0), QStringLiteral("two"));
    Transaction::commit();
    // Not part of the transaction.
    layer->addAnimation(slide(0, 1, 9.0), QStringLiteral("later"));

    clock.advance(1.5);
    host.tick();
    EXPECT_EQ(calls, 0);
    clock.advance(1.0);
    host.tick();
    EXPECT_EQ(calls, 1);

    // Nothing added: it runs once the transaction is committed.
    {
        // The scope commits at its closing brace, and the flush after it runs the completion.
        Transaction::Scope scope;
        Transaction::setCompletion([&] { ++calls; });
        layer->setPosition(QPointF(3, 3));
    }
    AnimationCompletions::flush();
    EXPECT_EQ(calls, 2);

    // A removed animation counts as ended.
    Transaction::begin();
    Transaction::setCompletion([&] { ++calls; });
    layer->addAnimation(slide(0, 1, 50.0), QStringLiteral("long"));
    Transaction::commit();
    // Cut right after the commit, with 50 s to go; the completion must not wait for them.
    layer->removeAnimation(QStringLiteral("long"));
    AnimationCompletions::flush();
    EXPECT_EQ(calls, 3);
}

TEST_F(AnimationTest, GroupRunsItsChildrenOnItsTimeline)
{
    // A sparkle: opacity keyframes and a move, one duration.
    auto sparkle = Layer::create();
    root->addSublayer(sparkle);
    sparkle->setPosition(QPointF(10, 10));
    sparkle->setOpacity(0.0);
    KeyframeAnimation fade(QStringLiteral("opacity"));
    // Three values spread evenly over 0.5 s put the peak of 1.0 at 0.25 s, the moment checked
    // below.
    fade.setValues({0.0, 1.0, 0.0});
    fade.setDuration(0.5);
    BasicAnimation drift(QStringLiteral("position"));
    // With no start value the move begins at the layer's own position, (10, 10).
    drift.setToValue(QPointF(20, 30));
    drift.setDuration(0.5);
    drift.setBeginTime(0.1);       // relative to the group
    AnimationGroup group;
    group.addAnimation(fade);
    group.addAnimation(drift);
    // The group's own duration sets the end. The move, begun at 0.1 s, would last until 0.6 s but
    // is cut off at 0.5 s.
    group.setDuration(0.5);
    bool done = false;
    group.setCompletion([&](bool finished) { done = finished; });
    sparkle->addAnimation(group, QStringLiteral("sparkle"));

    clock.advance(0.25);
    LayerPresentation p = sparkle->presentation();
    EXPECT_DOUBLE_EQ(p.opacity, 1.0);
    // 0.15 / 0.5 is 0.3 of the way, so x is 13 and y is 16.
    EXPECT_NEAR(p.position.x(), 10.0 + 10.0 * 0.3, 1e-9);   // 0.15 s into a 0.5 s move
    EXPECT_NEAR(p.position.y(), 10.0 + 20.0 * 0.3, 1e-9);
    clock.advance(0.25);
    host.tick();
    EXPECT_TRUE(done);
    // Nothing of the move remains once the group ends; the layer is back at its model position.
    EXPECT_EQ(sparkle->presentation().position, QPointF(10, 10));
}

TEST_F(AnimationTest, ContentsTransitionCrossFadesFromTheOldPicture)
{
    QImage oldPicture(4, 4, QImage::Format_RGB32);
    oldPicture.fill(Qt::red);
    QImage newPicture(4, 4, QImage::Format_RGB32);
    newPicture.fill(Qt::blue);
    auto layer = Layer::create();
    root->addSublayer(layer);
    // The order of the next steps matters: the old picture must be in place when the transition is
    // added, for that is what it fades from, and the new one is set afterwards.
    layer->setContents(oldPicture);

    Transition fade;
    fade.setDuration(1.1);
    // This curve is symmetric, so half the time, 0.55 s of 1.1 s, is also half the progress.
    fade.setTimingFunction(TimingFunction::easeInEaseOut());
    layer->addAnimation(fade, QStringLiteral("scene-fade"));
    layer->setContents(newPicture);

    clock.advance(0.55);
    const LayerPresentation p = layer->presentation();
    EXPECT_TRUE(p.fading);
    EXPECT_NEAR(p.fadeProgress, 0.5, 1e-9);
    EXPECT_EQ(p.fadeFrom.pixel(0, 0), oldPicture.pixel(0, 0));
    // At 1.15 s the fade is past its end, and the tick removes it under its key.
    clock.advance(0.6);
    host.tick();
    EXPECT_FALSE(layer->presentation().fading);
    EXPECT_EQ(layer->animation(QStringLiteral("scene-fade")), nullptr);
}

} // namespace
