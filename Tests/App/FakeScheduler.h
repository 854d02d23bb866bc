#pragma once

#include "Tarvo/App/Scheduler.h"
#include "support/FakeClock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// A scheduler that runs due work only when the test moves time with
// advance(), moving the FakeClock along so that code reading the clock sees
// each task's own moment.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock& clock)
        : m_clock(clock)
    {
    }

    TimerId after(int ms, QObject* context, std::function<void()> task) override
    {
        return add(ms, context, std::move(task), false);
    }

    TimerId every(int ms, QObject* context, std::function<void()> task) override
    {
        return add(ms, context, std::move(task), true);
    }

    void cancel(TimerId id) override
    {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }

    // Moves time forward by `ms`, running every task that falls due on the
    // way, in time order (ties in the order they were scheduled).
    void advance(qint64 ms)
    {
        const qint64 target = m_nowMs + ms;
        for (;;) {
            Entry* next = nullptr;
            for (Entry& e : m_entries) {
                if (e.due <= target && (!next || e.due < next->due || (e.due == next->due && e.seq < next->seq)))
                    next = &e;
            }
            if (!next)
                break;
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
        }
        moveTo(target);
    }

    qint64 nowMs() const { return m_nowMs; }
    int pendingCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        TimerId id;
        quint64 seq;
        qint64 due;
        qint64 interval;
        bool repeating;
        bool hadContext;
        QPointer<QObject> context;
        std::function<void()> task;
    };

    TimerId add(int ms, QObject* context, std::function<void()> task, bool repeating)
    {
        const TimerId id = ++m_lastId;
        m_entries.push_back(Entry{id, ++m_seq, m_nowMs + ms, qMax<qint64>(ms, 1), repeating, context != nullptr,
                                  context, std::move(task)});
        return id;
    }

    void moveTo(qint64 ms)
    {
        if (ms > m_nowMs) {
            m_clock.advance(double(ms - m_nowMs) / 1000.0);
            m_nowMs = ms;
        }
    }

    FakeClock& m_clock;
    std::vector<Entry> m_entries;
    qint64 m_nowMs = 0;
    TimerId m_lastId = 0;
    quint64 m_seq = 0;
};
