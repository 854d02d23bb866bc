#pragma once

#include <optional>

// How long ago the kernel started this process (its exec), so that delays
// promised from "the start" count from when the user launched us, not from
// when our own code first ran: loading the libraries and connecting to the
// display come before main() and before the event loop.
class ProcessAge
{
public:
    ProcessAge() = delete;

    // Seconds since the process started; nothing when the system does not
    // tell (no /proc).
    static std::optional<double> seconds();

    // The age from the raw figures: the "stat" line of /proc/<pid>/stat, the
    // kernel's clock ticks per second and the seconds since boot. Nothing
    // when the line does not parse or the figures disagree.
    static std::optional<double> fromStat(const char* statLine, long ticksPerSecond, double secondsSinceBoot);
};
