#pragma once

#include <QtGlobal>

#include <functional>

// Where the overlay's deferred work goes (the storm's next lightning, the end
// of a flash, the seeding emitter's stop and removal): one-shot delays on the
// main thread. Production code uses OverlayScheduler::system(); tests hand in
// a fake that runs due work when the test moves its clock.
class OverlayScheduler
{
public:
    using TimerId = quint64;

    virtual ~OverlayScheduler() = default;

    // Runs `task` once, `seconds` from now. A task that must not outlive its
    // owner holds it weakly.
    virtual TimerId after(double seconds, std::function<void()> task) = 0;
    // Drops a pending task; an unknown or finished id is ignored.
    virtual void cancel(TimerId id) = 0;

    static OverlayScheduler& system();
};
