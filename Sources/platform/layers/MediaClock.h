#pragma once

class Clock;

// The one time base of every layer tree: seconds on a monotonic clock.
// Everything animated reads "now" from here, so a test can swap in a fake
// clock and step the whole engine by hand.
class MediaClock
{
public:
    // Current media time in seconds.
    static double now();

    // Use `clock` from now on (nullptr restores the system clock). The clock
    // must outlive its use.
    static void setClock(const Clock* clock);
};
