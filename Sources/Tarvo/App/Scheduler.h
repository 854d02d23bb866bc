#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// Where the shell's deferred work goes: one-shot delays and repeating timers
// on the main thread. Production code uses Scheduler::system(); tests hand in
// a fake that runs due work when the test moves its clock, so nothing in a
// test waits on real time.
class Scheduler
{
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // Runs `task` once, `ms` milliseconds from now. Nothing runs once
    // `context` is destroyed, so a task may capture its owner freely.
    virtual TimerId after(int ms, QObject* context, std::function<void()> task) = 0;

    // Runs `task` every `ms` milliseconds, the first time `ms` from now,
    // until cancelled or `context` is destroyed.
    virtual TimerId every(int ms, QObject* context, std::function<void()> task) = 0;

    // Stops a pending or repeating timer; an unknown or finished id is ignored.
    virtual void cancel(TimerId id) = 0;

    static Scheduler& system();
};
