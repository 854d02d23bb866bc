/*
 * Runs delayed and repeating tasks on Qt timers, each owned by the caller's context object or,
 * without one, by the scheduler. Starting a timer records it in a map under a fresh id. A single
 * shot that fires, a cancel or the timer's destruction takes the id out again, so cancelling a
 * finished id finds nothing.
 */
#include "core/Scheduler.h"

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <unordered_map>

namespace {

class QtScheduler final : public QObject, public Scheduler
{
public:
    double now() const override { return Clock::system().monotonicSeconds(); }

    TimerId after(double seconds, QObject* context, std::function<void()> task) override
    {
        return start(seconds, context, std::move(task), true);
    }

    TimerId every(double seconds, QObject* context, std::function<void()> task) override
    {
        return start(seconds, context, std::move(task), false);
    }

    void cancel(TimerId id) override
    {
        const auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        QPointer<QTimer> timer = it->second;
        m_timers.erase(it);
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    // Whole milliseconds, never early.
    static int milliseconds(double seconds) { return seconds > 0.0 ? int(std::ceil(seconds * 1000.0 - 1e-6)) : 0; }

    TimerId start(double seconds, QObject* context, std::function<void()> task, bool once)
    {
        const TimerId id = ++m_lastId;
        auto* timer = new QTimer(context ? context : this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(once);
        timer->setInterval(milliseconds(seconds));
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, once, timer, task = std::move(task)] {
            if (once) {
                // The id goes before the task runs, so a task that cancels its own id finds
                // nothing to stop. The timer is still emitting its signal here, hence deleteLater
                // and not delete.
                m_timers.erase(id);
                timer->deleteLater();
            }
            task();
        });
        // A dying context deletes its child timer without passing through cancel; this drops the
        // entry that would stay behind.
        QObject::connect(timer, &QObject::destroyed, this, [this, id] { m_timers.erase(id); });
        m_timers.emplace(id, timer);
        timer->start();
        return id;
    }

    std::unordered_map<TimerId, QPointer<QTimer>> m_timers;
    TimerId m_lastId = 0;
};

} // namespace

Scheduler& Scheduler::system()
{
    static QtScheduler scheduler;
    return scheduler;
}
