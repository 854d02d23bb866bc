/*
 * Runs one-shot tasks on Qt timers, with a map from id to pending timer so that they can be
 * cancelled.
 */
#include "Tarvo/Visitors/VisitorScheduler.h"

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <unordered_map>

namespace {

class QtVisitorScheduler final : public QObject, public VisitorScheduler
{
public:
    double now() const override { return Clock::system().monotonicSeconds(); }

    TimerId after(double seconds, std::function<void()> task) override
    {
        const TimerId id = ++m_lastId;
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        // Rounds up to whole milliseconds so that a task is not asked for early: 0.0331 s becomes
        // 34 ms. The tiny subtraction keeps a product just above 33 from becoming 34.
        timer->setInterval(seconds > 0.0 ? int(std::ceil(seconds * 1000.0 - 1e-6)) : 0);
        QObject::connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)] {
            // Forgotten before the task runs, so cancelling its own id from inside the task does
            // nothing. The deletion is deferred because the timer is still emitting and its
            // connection owns the running task.
            m_timers.erase(id);
            timer->deleteLater();
            task();
        });
        m_timers.emplace(id, timer);
        timer->start();
        return id;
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
    std::unordered_map<TimerId, QPointer<QTimer>> m_timers;
    TimerId m_lastId = 0;
};

} // namespace

VisitorScheduler& VisitorScheduler::system()
{
    static QtVisitorScheduler scheduler;
    return scheduler;
}
