/*
 * Counts a clamped number of minutes down in whole seconds: start() arms a repeating one-second
 * timer on the scheduler, tick() lowers the remaining time, and stop() leads back to idle, for an
 * early end and a finished countdown alike.
 */
#include "Tarvo/App/FocusTimer.h"

#include <algorithm>

FocusTimer::FocusTimer(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

QString FocusTimer::display() const
{
    return QString::asprintf("%02d:%02d", m_remaining / 60, m_remaining % 60);
}

void FocusTimer::start(qint64 minutes)
{
    stop();
    const int m = int(std::clamp<qint64>(minutes, 1, kMaxMinutes));
    m_total = m * 60;
    Q_EMIT totalChanged(m_total);
    setRemaining(m_total);
    setRunning(true);
    m_timer = m_scheduler.every(1.0, this, [this] { tick(); });
}

void FocusTimer::stop()
{
    if (m_timer != 0) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
    }
    setRunning(false);
    setRemaining(0);
}

void FocusTimer::tick()
{
    if (m_remaining > 0) {
        setRemaining(m_remaining - 1);
        if (m_remaining > 0)
            return;
    }
    // Idle before the callback runs, so onFinish may call start() and keep its new countdown.
    stop();
    if (onFinish)
        onFinish();
}

void FocusTimer::setRemaining(int value)
{
    m_remaining = value;
    Q_EMIT remainingChanged(value);
}

void FocusTimer::setRunning(bool value)
{
    m_isRunning = value;
    Q_EMIT isRunningChanged(value);
}
