/*
 * Runs each task once after a delay on a Qt timer of its own, held by id until it fires or is
 * cancelled.
 */
#include "Tarvo/Overlay/OverlayScheduler.h"

#include <QHash>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

class QtOverlayScheduler final : public OverlayScheduler
{
public:
    TimerId after(double seconds, std::function<void()> task) override
    {
        const TimerId id = ++m_next;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, task = std::move(task)] {
            // Forgotten before the task runs, so a task that cancels its own id finds nothing.
            // deleteLater() waits for the event loop, which keeps this closure alive through the
            // call.
            m_timers.remove(id);
            timer->deleteLater();
            task();
        });
        m_timers.insert(id, timer);
        timer->start(int(std::lround(std::max(0.0, seconds) * 1000.0)));
        return id;
    }

    void cancel(TimerId id) override
    {
        // An id that has fired or is unknown yields null, and nothing happens.
        if (QTimer* timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    TimerId m_next = 0;
    QHash<TimerId, QTimer*> m_timers;
};

} // namespace

OverlayScheduler& OverlayScheduler::system()
{
    static QtOverlayScheduler scheduler;
    return scheduler;
}
