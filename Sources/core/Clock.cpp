/*
 * Provides one process-wide clock, created on the first system() call; its monotonic seconds count
 * from that moment, not from process start.
 */
#include "core/Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_started.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }

    double monotonicSeconds() const override { return double(m_started.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_started;
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
