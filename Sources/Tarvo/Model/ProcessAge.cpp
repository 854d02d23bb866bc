#include "Tarvo/Model/ProcessAge.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

std::optional<double> ProcessAge::fromStat(const char* statLine, long ticksPerSecond, double secondsSinceBoot)
{
    if (!statLine || ticksPerSecond <= 0)
        return std::nullopt;
    // "pid (comm) state ppid ...": the command name may hold spaces and
    // parentheses, so the fields are counted from its last ')'. The start
    // time is field 22, the 20th after the name.
    const char* at = std::strrchr(statLine, ')');
    if (!at)
        return std::nullopt;
    ++at;
    for (int field = 3; field < 22; ++field) {
        while (*at == ' ')
            ++at;
        while (*at && *at != ' ')
            ++at;
        if (!*at)
            return std::nullopt;
    }
    while (*at == ' ')
        ++at;
    char* end = nullptr;
    errno = 0;
    const unsigned long long ticks = std::strtoull(at, &end, 10);
    if (end == at || errno != 0 || (*end && *end != ' ' && *end != '\n'))
        return std::nullopt;
    const double age = secondsSinceBoot - double(ticks) / double(ticksPerSecond);
    // A tick's rounding may put the start a little after "now"; anything
    // further off means the two clocks are not the ones we think.
    if (age < -1.0 || age > secondsSinceBoot)
        return std::nullopt;
    return age < 0.0 ? 0.0 : age;
}

std::optional<double> ProcessAge::seconds()
{
    std::FILE* file = std::fopen("/proc/self/stat", "re");
    if (!file)
        return std::nullopt;
    char line[1024] = {};
    const size_t read = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    if (read == 0)
        return std::nullopt;
    // The kernel counts a process's start time on the boot-time clock.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return fromStat(line, sysconf(_SC_CLK_TCK), double(now.tv_sec) + double(now.tv_nsec) / 1e9);
}
