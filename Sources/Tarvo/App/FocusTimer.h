#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>

// The focus countdown shown in the status bar: whole seconds, one tick a
// second. Every assignment of a published value is announced, also when the
// value did not change, because the status item redraws on each of them.
class FocusTimer : public QObject
{
    Q_OBJECT

public:
    // A stored minute count is not trusted: anything beyond a day is cut to a
    // day, so minutes x 60 always fits and a countdown always ends.
    static constexpr qint64 kMaxMinutes = 24 * 60;

    explicit FocusTimer(Scheduler& scheduler, QObject* parent = nullptr);

    int remaining() const { return m_remaining; }
    bool isRunning() const { return m_isRunning; }
    int total() const { return m_total; }

    // "mm:ss" of the remaining time; minutes grow past two digits.
    QString display() const;

    // Starts a new countdown of `minutes` (at least 1, at most kMaxMinutes),
    // replacing any running one.
    void start(qint64 minutes);

    // Ends the countdown at once, without calling onFinish.
    void stop();

    std::function<void()> onFinish;

Q_SIGNALS:
    void remainingChanged(int remaining);
    void isRunningChanged(bool running);
    void totalChanged(int total);

private:
    void tick();
    void setRemaining(int value);
    void setRunning(bool value);

    Scheduler& m_scheduler;
    int m_remaining = 0;
    bool m_isRunning = false;
    int m_total = 1500;
    Scheduler::TimerId m_timer = 0;
};
