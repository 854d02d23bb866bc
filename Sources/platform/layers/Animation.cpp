/*
 * Turns time since the begin into eased progress through one iteration; the run's end itself is
 * already outside.
 */
#include "platform/layers/Animation.h"

#include <cmath>

double Animation::activeDuration() const
{
    const double count = m_repeatCount > 0.0 ? m_repeatCount : 1.0;
    if (std::isinf(count))
        return count;
    return effectiveDuration() * count;
}

bool Animation::progressAt(double sinceBegin, double* progress) const
{
    const double active = sinceBegin * m_speed;
    // Negated so that a NaN time also counts as outside.
    if (!(active >= 0.0) || active >= activeDuration())
        return false;
    const double d = effectiveDuration();
    double local = std::fmod(active + m_timeOffset, d);
    // fmod keeps the sign of a negative sum: -0.2 with d 0.25 becomes 0.05.
    if (local < 0.0)
        local += d;
    *progress = m_timing.valueAt(local / d);
    return true;
}

void Animation::apply(LayerPresentation&, double) const
{
}
