#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// Where deferred work goes: one-shot delays and repeating timers on the main
// thread, and the clock they run by. Production code uses Scheduler::system();
// tests hand in a fake (Tests/support/FakeScheduler.h) that runs due work when
// the test moves its clock, so nothing in a test waits on real time.
class Scheduler
{
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // Seconds on a clock that never jumps (the one layer animations use too).
    virtual double now() const = 0;

    // Runs `task` once, `seconds` from now (on the next turn when `seconds`
    // is not positive). With a `context`, nothing runs once it is destroyed,
    // so a task may capture its owner freely; without one, a task that must
    // not outlive its owner holds it weakly.
    virtual TimerId after(double seconds, QObject* context, std::function<void()> task) = 0;
    TimerId after(double seconds, std::function<void()> task) { return after(seconds, nullptr, std::move(task)); }

    // Runs `task` every `seconds`, the first time `seconds` from now, until
    // cancelled or `context` is destroyed.
    virtual TimerId every(double seconds, QObject* context, std::function<void()> task) = 0;

    // Stops a pending or repeating timer; an unknown or finished id is ignored.
    virtual void cancel(TimerId id) = 0;

    static Scheduler& system();
};
