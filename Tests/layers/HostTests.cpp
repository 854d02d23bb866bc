// The frame clock: frames only while something moves in a visible host.
#include "LayerTestSupport.h"

#include "platform/layers/BasicAnimation.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerHost.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

// Puts a root with one child into a LayerHost and checks when the host asks for frames, runs its
// frame timer or reports changes. Tests alter the tree or move the fake clock, call settle() to
// let the host catch up, and then read its signals and state. The host starts out not visible, so
// a test that expects frames must show it first.
class HostTest : public LayerTest
{
protected:
    void SetUp() override
    {
        // Must come first: it installs the fake clock, so the host takes over the tree on fake
        // time.
        LayerTest::SetUp();
        root->setFrame(QRectF(0, 0, 100, 100));
        root->addSublayer(child);
        host.setRootLayer(root);
        host.setViewSize(QSizeF(100, 100));
    }

    // Pending events go first, so what earlier changes queued is handled before the tick. Calling
    // tick() directly saves waiting for a real timer.
    void settle()
    {
        QCoreApplication::processEvents();
        host.tick();
    }

    BasicAnimation slide(double duration) const
    {
        BasicAnimation a(QStringLiteral("position.x"));
        a.setFromValue(0.0);
        a.setToValue(50.0);
        a.setDuration(duration);
        return a;
    }

    LayerHost host;
    LayerPtr root = Layer::create();
    LayerPtr child = Layer::create();
};

TEST_F(HostTest, StillTreeAsksForOneFrameAfterAChangeAndThenNothing)
{
    QSignalSpy frames(&host, &LayerHost::frameRequested);
    settle();
    EXPECT_EQ(frames.count(), 0);           // not visible yet
    // The tree set in SetUp has not been drawn yet, so becoming visible is worth one frame.
    host.setHostVisible(true);
    settle();
    EXPECT_EQ(frames.count(), 1);
    EXPECT_FALSE(host.needsFrames());
    EXPECT_FALSE(host.isFrameTimerActive());
    settle();
    EXPECT_EQ(frames.count(), 1);

    child->setBackgroundColor(Qt::red);
    child->setPosition(QPointF(3, 3));
    settle();
    EXPECT_EQ(frames.count(), 2);           // two changes, one frame
    EXPECT_FALSE(host.isFrameTimerActive());
}

TEST_F(HostTest, AnimationRunsTheClockOnlyWhileVisibleAndRunning)
{
    host.setHostVisible(true);
    child->addAnimation(slide(2.0), QStringLiteral("slide"));
    settle();
    EXPECT_TRUE(host.needsFrames());
    EXPECT_TRUE(host.isFrameTimerActive());

    host.setHostVisible(false);
    settle();
    EXPECT_FALSE(host.needsFrames());
    EXPECT_FALSE(host.isFrameTimerActive());

    host.setHostVisible(true);
    // Speed 0 on the root also stops time for the child, so its animation stays attached but needs
    // no frames.
    root->setSpeed(0.0);                    // frozen: nothing moves
    settle();
    EXPECT_FALSE(host.needsFrames());
    EXPECT_FALSE(host.isFrameTimerActive());
    root->setSpeed(1.0);
    settle();
    EXPECT_TRUE(host.isFrameTimerActive());

    child->setHidden(true);                 // moving, but not shown
    settle();
    EXPECT_FALSE(host.isFrameTimerActive());
    child->setHidden(false);

    // No fake time has passed until now, so freezing and hiding cost the slide nothing: 2.5 s is
    // past its full 2 s.
    clock.advance(2.5);
    settle();
    EXPECT_FALSE(child->hasAnimations());
    EXPECT_FALSE(host.isFrameTimerActive());
}

TEST_F(HostTest, TellsOfChangesShownOrNotButNotOfFramesOfAnAnimation)
{
    // What a window mapped only while it draws listens to: once per burst
    // of changes, hidden or shown; a moving tree that changes nothing else
    // is no change.
    QSignalSpy changes(&host, &LayerHost::treeChanged);
    // The spy was connected after SetUp set the root, yet it still counts that change, so the
    // signal comes later and not from inside setRootLayer().
    settle();
    EXPECT_EQ(changes.count(), 1); // the root set in SetUp
    child->setBackgroundColor(Qt::red);
    child->setPosition(QPointF(3, 3));
    settle();
    EXPECT_EQ(changes.count(), 2);
    settle();
    EXPECT_EQ(changes.count(), 2);

    host.setHostVisible(true);
    child->addAnimation(slide(2.0), QStringLiteral("slide"));
    settle();
    EXPECT_EQ(changes.count(), 3);
    // Ten steps of 1/30 s cover a third of a second of a 2 s slide, so its end, which would alter
    // the tree, stays out of the count.
    for (int frame = 0; frame < 10; ++frame) {
        clock.advance(1.0 / 30.0);
        host.tick();
    }
    EXPECT_EQ(changes.count(), 3);
    child->setHidden(true);
    settle();
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(HostTest, HiddenHostStillEndsFiniteAnimationsOnTime)
{
    bool done = false;
    BasicAnimation a = slide(1.0);
    // The callback holds done by reference, so done is declared before the animation and outlives
    // its use here.
    a.setCompletion([&](bool finished) { done = finished; });
    child->addAnimation(a, QStringLiteral("slide"));
    settle();
    EXPECT_FALSE(host.isFrameTimerActive());
    // One timer for the end, not a frame clock.
    clock.advance(1.0);
    // The clock stands exactly at the duration, which must already count as finished although the
    // host was never shown.
    settle();
    EXPECT_TRUE(done);
}

TEST_F(HostTest, EmitterMovesUntilItsLastParticleDies)
{
    host.setHostVisible(true);
    auto emitter = EmitterLayer::create();
    EmitterCell cell;
    QImage img(2, 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    cell.contents = img;
    cell.birthRate = 10.0;
    cell.lifetime = 3.0;
    emitter->setCells({cell});
    root->addSublayer(emitter);
    settle();
    EXPECT_TRUE(host.isFrameTimerActive());
    clock.advance(1.0);
    // Births stop 1 s after the start, so the last particles die by 4 s. The check at 3 s must
    // still find movement, and the one at 4.01 s must not.
    emitter->setBirthRate(0.0);
    clock.advance(2.0);
    settle();
    EXPECT_TRUE(host.isFrameTimerActive());
    clock.advance(1.01);
    settle();
    EXPECT_FALSE(host.isFrameTimerActive());
}

} // namespace
