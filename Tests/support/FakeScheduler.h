#pragma once

#include "core/Scheduler.h"
#include "support/FakeClock.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// A scheduler that runs due work only when the test moves time with
// advance(), moving the FakeClock to each task's own moment first, so that
// code reading the clock sees that moment.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock& clock)
        : m_clock(clock)
    {
    }

    using Scheduler::after;

    double now() const override { return m_clock.monotonicSeconds(); }

    TimerId after(double seconds, QObject* context, std::function<void()> task) override
    {
        return add(std::max(0.0, seconds), context, std::move(task), false);
    }

    TimerId every(double seconds, QObject* context, std::function<void()> task) override
    {
        return add(std::max(seconds, kShortest), context, std::move(task), true);
    }

    void cancel(TimerId id) override
    {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }

    // Moves time forward by `seconds`, running every task that falls due on
    // the way, in time order (ties in the order they were scheduled; work
    // scheduled while running runs too when it falls within the step).
    void advance(double seconds)
    {
        const double target = now() + seconds;
        while (runOne(target)) {
        }
        moveTo(target);
    }

    // Runs the one task that is due first by now, if any, as a single turn
    // of an event loop would; false when nothing is due.
    bool runNext() { return runOne(now()); }

    // Runs work until `done` holds or `limit` seconds have passed; true when
    // `done` held.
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

    // Seconds until the earliest pending task, if any.
    std::optional<double> nextDelay() const
    {
        std::optional<double> best;
        for (const Entry& e : m_entries) {
            if (!best || e.due - now() < *best)
                best = e.due - now();
        }
        return best;
    }

private:
    // A repeating timer fires at most once a millisecond; moments closer than
    // the tolerance are the same moment.
    static constexpr double kShortest = 0.001;
    static constexpr double kTolerance = 1e-9;

    // Runs the earliest task due by `target` (moving the clock to it); false
    // when none is.
    bool runOne(double target)
    {
        for (;;) {
            Entry* next = nullptr;
            for (Entry& e : m_entries) {
                if (e.due <= target + kTolerance
                    && (!next || e.due < next->due || (e.due == next->due && e.seq < next->seq)))
                    next = &e;
            }
            if (!next)
                return false;
            moveTo(next->due);
            const TimerId id = next->id;
            const bool hadContext = next->hadContext;
            QPointer<QObject> context = next->context;
            std::function<void()> task = next->task;
            if (next->repeating) {
                next->due += next->interval;
                next->seq = ++m_seq;
            } else {
                cancel(id);
            }
            if (hadContext && !context) {
                cancel(id);
                continue;
            }
            task();
            return true;
        }
    }


    struct Entry
    {
        TimerId id;
        quint64 seq;
        double due;
        double interval;
        bool repeating;
        bool hadContext;
        QPointer<QObject> context;
        std::function<void()> task;
    };

    TimerId add(double seconds, QObject* context, std::function<void()> task, bool repeating)
    {
        const TimerId id = ++m_lastId;
        m_entries.push_back(
            Entry{id, ++m_seq, now() + seconds, seconds, repeating, context != nullptr, context, std::move(task)});
        return id;
    }

    void moveTo(double t)
    {
        if (t > now())
            m_clock.advance(t - now());
    }

    FakeClock& m_clock;
    std::vector<Entry> m_entries;
    TimerId m_lastId = 0;
    quint64 m_seq = 0;
};
