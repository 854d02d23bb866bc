#pragma once

#include <QDateTime>

// Where everything that reads the time gets it from. Production code uses
// Clock::system(); tests hand in a FakeClock (Tests/support/FakeClock.h) and
// move it by hand, so nothing in a test waits on real time.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time, for forecasts, schedules by the hour and stored dates.
    virtual QDateTime now() const = 0;

    // Seconds on a clock that never jumps, for animation and intervals.
    virtual double monotonicSeconds() const = 0;

    static Clock& system();
};
