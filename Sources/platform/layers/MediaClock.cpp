/*
 * Reads the time through one shared, unowned clock pointer; null means the system clock.
 */
#include "platform/layers/MediaClock.h"

#include "core/Clock.h"

namespace {
const Clock* s_clock = nullptr;
}

double MediaClock::now()
{
    return (s_clock ? *s_clock : Clock::system()).monotonicSeconds();
}

void MediaClock::setClock(const Clock* clock)
{
    s_clock = clock;
}
