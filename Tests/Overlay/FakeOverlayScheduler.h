#pragma once

#include "support/FakeClock.h"

#include "Tarvo/Overlay/OverlayScheduler.h"

#include <map>
#include <optional>
#include <utility>

// Deferred overlay work on a fake clock: advance() moves the clock and runs
// what falls due, in time order (work scheduled while running runs too when
// it falls within the step).
class FakeOverlayScheduler final : public OverlayScheduler
{
public:
    explicit FakeOverlayScheduler(FakeClock& clock)
        : m_clock(clock)
    {
    }

    TimerId after(double seconds, std::function<void()> task) override
    {
        m_tasks[++m_next] = {m_clock.monotonicSeconds() + seconds, std::move(task)};
        return m_next;
    }

    void cancel(TimerId id) override { m_tasks.erase(id); }

    void advance(double seconds)
    {
        const double end = m_clock.monotonicSeconds() + seconds;
        for (;;) {
            auto next = m_tasks.end();
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
                if (it->second.first <= end && (next == m_tasks.end() || it->second.first < next->second.first))
                    next = it;
            }
            if (next == m_tasks.end())
                break;
            const double due = next->second.first;
            auto task = std::move(next->second.second);
            m_tasks.erase(next);
            if (due > m_clock.monotonicSeconds())
                m_clock.advance(due - m_clock.monotonicSeconds());
            task();
        }
        if (end > m_clock.monotonicSeconds())
            m_clock.advance(end - m_clock.monotonicSeconds());
    }

    int pending() const { return int(m_tasks.size()); }
    // Seconds until the earliest pending task, if any.
    std::optional<double> nextDelay() const
    {
        std::optional<double> best;
        for (const auto& [id, task] : m_tasks) {
            const double delay = task.first - m_clock.monotonicSeconds();
            if (!best || delay < *best)
                best = delay;
        }
        return best;
    }

private:
    FakeClock& m_clock;
    TimerId m_next = 0;
    std::map<TimerId, std::pair<double, std::function<void()>>> m_tasks;
};
