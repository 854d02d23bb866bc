#pragma once

// A straight-line change of volume over a stretch of time, readable at any
// moment. Linear in gain, like a player's own fade.
class VolumeRamp
{
public:
    VolumeRamp() = default;

    // Holds one level.
    explicit VolumeRamp(double level)
        : m_from(level)
        , m_to(level)
    {
    }

    VolumeRamp(double from, double to, double start, double duration)
        : m_from(from)
        , m_to(to)
        , m_start(start)
        , m_duration(duration)
    {
    }

    double valueAt(double now) const
    {
        if (m_duration <= 0.0 || now >= m_start + m_duration)
            return m_to;
        if (now <= m_start)
            return m_from;
        return m_from + (m_to - m_from) * (now - m_start) / m_duration;
    }

    // Whether the level still changes after `now`.
    bool isRunningAt(double now) const { return m_from != m_to && now < m_start + m_duration; }

    double target() const { return m_to; }

private:
    double m_from = 0.0;
    double m_to = 0.0;
    double m_start = 0.0;
    double m_duration = 0.0;
};
