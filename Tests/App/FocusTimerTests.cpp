/*
 * Runs FocusTimer on a scheduler driven by a fake clock, so a countdown of many minutes passes
 * without real waiting. The fixture counts finish callbacks; tests start the timer in minutes,
 * advance the scheduler in seconds, then read the timer's state, text and signals.
 */
#include "Tarvo/App/FocusTimer.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FocusTimerTest : ::testing::Test
{
    // Order matters: the scheduler is built on the clock and the timer on the scheduler, and
    // destruction runs in reverse, so the timer goes first.
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FocusTimer timer{scheduler};
    int finished = 0;

    void SetUp() override
    {
        timer.onFinish = [this] { ++finished; };
    }
};

TEST_F(FocusTimerTest, ZeroOrNegativeMinutesRunOneMinute)
{
    for (qint64 minutes : {qint64(0), qint64(-5)}) {
        timer.start(minutes);
        EXPECT_EQ(timer.total(), 60);
        EXPECT_EQ(timer.display(), QStringLiteral("01:00"));
    }
}

TEST_F(FocusTimerTest, RunsItsLengthThenFinishesOnce)
{
    timer.start(25);
    EXPECT_EQ(timer.total(), 1500);
    EXPECT_EQ(timer.remaining(), 1500);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(timer.display(), QStringLiteral("25:00"));

    scheduler.advance(0.999);
    EXPECT_EQ(timer.remaining(), 1500); // the first tick comes a full second after the start
    // 0.999 + 1498.001 seconds make exactly 1499, one tick short of the end.
    scheduler.advance((1499 * 1000 - 999) / 1000.0); // 1499 ticks in
    EXPECT_EQ(timer.remaining(), 1);
    EXPECT_EQ(finished, 0);
    scheduler.advance(1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.remaining(), 0);
    EXPECT_EQ(timer.total(), 1500);

    scheduler.advance(10.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(FocusTimerTest, RestartReplacesTheOldCountdown)
{
    timer.start(5);
    scheduler.advance(10.0);
    timer.start(1);
    EXPECT_EQ(timer.remaining(), 60);
    // One pending entry means the old countdown's tick is gone, not running beside the new one.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(1.0);
    EXPECT_EQ(timer.remaining(), 59);
}

TEST_F(FocusTimerTest, StopCallsNoCallbackAndKeepsTotal)
{
    timer.start(3);
    scheduler.advance(5.0);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.remaining(), 0);
    EXPECT_EQ(timer.total(), 180);
    // Only 175 seconds were left, so a countdown that survived stop() would have finished by now.
    scheduler.advance(600.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(FocusTimerTest, LastTickPublishesInOrderThenFinishes)
{
    timer.start(1);
    scheduler.advance(59.0);
    QStringList events;
    // Connected with one second left, so only the final tick is recorded, not the start or the 59
    // ticks before it.
    QObject::connect(&timer, &FocusTimer::remainingChanged, [&](int r) { events << QStringLiteral("remaining %1").arg(r); });
    QObject::connect(&timer, &FocusTimer::isRunningChanged, [&](bool r) { events << QStringLiteral("running %1").arg(r); });
    timer.onFinish = [&] { events << QStringLiteral("finish"); };
    scheduler.advance(1.0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("remaining 0"), QStringLiteral("running 0"),
                                   QStringLiteral("remaining 0"), QStringLiteral("finish")}));
}

TEST_F(FocusTimerTest, DisplayFormats)
{
    struct Case
    {
        qint64 minutes;
        qint64 advanceMs;
        const char* text;
    };
    // 61 seconds into two minutes leaves 120 - 61 = 59; 100 minutes stays in minutes, with no
    // hours field.
    const Case cases[] = {
        {1, 1000, "00:59"},
        {100, 0, "100:00"},
        {2, 61'000, "00:59"},
    };
    for (const Case& c : cases) {
        timer.start(c.minutes);
        scheduler.advance(c.advanceMs / 1000.0);
        EXPECT_EQ(timer.display(), QString::fromLatin1(c.text)) << c.minutes;
    }
}

TEST_F(FocusTimerTest, HugeStoredMinuteCountIsClampedToADay)
{
    // The largest qint64 times 60 would overflow, so the limit has to apply before minutes become
    // seconds.
    timer.start(std::numeric_limits<qint64>::max());
    EXPECT_EQ(timer.total(), int(FocusTimer::kMaxMinutes * 60));
    EXPECT_GT(timer.remaining(), 0);
    timer.start(std::numeric_limits<qint64>::min());
    EXPECT_EQ(timer.total(), 60);
}

} // namespace
