#pragma once

#include "Tarvo/Visitors/VisitorScheduler.h"
#include "support/FakeClock.h"

#include <algorithm>
#include <functional>
#include <vector>

// Runs due timers only when the test moves time with advance(), moving the
// FakeClock to each timer's own moment first.
class FakeVisitorScheduler final : public VisitorScheduler
{
public:
    explicit FakeVisitorScheduler(FakeClock& clock)
        : m_clock(clock)
    {
    }

    double now() const override { return m_clock.monotonicSeconds(); }

    TimerId after(double seconds, std::function<void()> task) override
    {
        const TimerId id = ++m_lastId;
        m_entries.push_back(Entry{id, now() + std::max(0.0, seconds), std::move(task)});
        return id;
    }

    void cancel(TimerId id) override
    {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }

    // Moves time forward by `seconds`, running every timer that falls due on
    // the way, in time order (ties in the order they were made).
    void advance(double seconds)
    {
        const double target = now() + seconds;
        for (;;) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->due <= target + 1e-9
                    && (next == m_entries.end() || it->due < next->due || (it->due == next->due && it->id < next->id)))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            moveTo(next->due);
            std::function<void()> task = std::move(next->task);
            m_entries.erase(next);
            task();
        }
        moveTo(target);
    }

    // Runs timers until `done` holds or `limit` seconds have passed; true
    // when `done` held.
    bool advanceUntil(const std::function<bool()>& done, double limit, double step = 0.001)
    {
        const double end = now() + limit;
        while (!done()) {
            if (now() >= end)
                return false;
            advance(step);
        }
        return true;
    }

    int pendingCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        TimerId id;
        double due;
        std::function<void()> task;
    };

    void moveTo(double t)
    {
        if (t > now())
            m_clock.advance(t - now());
    }

    FakeClock& m_clock;
    std::vector<Entry> m_entries;
    TimerId m_lastId = 0;
};
