#pragma once

#include <QtGlobal>

#include <functional>

// The visitors' sense of time: a continuous clock and one-shot timers on the
// main thread. Their schedules and flights are chains of "sleep, then do the
// next step"; each sleep is one timer here. Production code uses
// VisitorScheduler::system(); tests hand in a fake that runs due timers when
// the test moves its clock, so no test waits on real time.
class VisitorScheduler
{
public:
    using TimerId = quint64;

    virtual ~VisitorScheduler() = default;

    // Seconds on a clock that never jumps (the one layer animations use too).
    virtual double now() const = 0;

    // Runs `task` once, `seconds` from now (at once on the next turn when
    // `seconds` is not positive).
    virtual TimerId after(double seconds, std::function<void()> task) = 0;

    // Drops a pending timer; an unknown or finished id is ignored.
    virtual void cancel(TimerId id) = 0;

    static VisitorScheduler& system();
};
