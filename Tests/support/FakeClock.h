/*
 * Keeps wall time and monotonic seconds as separate values: advance moves both, setNow only the
 * wall time.
 */
#pragma once

#include "core/Clock.h"

// A clock that only moves when the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override { return m_now; }
    double monotonicSeconds() const override { return m_monotonic; }

    void advance(double seconds)
    {
        m_monotonic += seconds;
        // The cast drops fractions of a millisecond: 0.0015 s adds 1 ms here.
        m_now = m_now.addMSecs(qint64(seconds * 1000.0));
    }
    void setNow(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
    double m_monotonic = 0.0;
};
