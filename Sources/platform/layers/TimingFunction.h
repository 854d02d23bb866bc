#pragma once

// A cubic Bézier easing curve from (0, 0) to (1, 1) with two control points,
// mapping the linear progress of an animation to its eased progress.
class TimingFunction
{
public:
    constexpr TimingFunction() = default;
    constexpr TimingFunction(double c1x, double c1y, double c2x, double c2y)
        : m_c1x(c1x), m_c1y(c1y), m_c2x(c2x), m_c2y(c2y)
    {
    }

    static constexpr TimingFunction linear() { return {0.0, 0.0, 1.0, 1.0}; }
    static constexpr TimingFunction easeIn() { return {0.42, 0.0, 1.0, 1.0}; }
    static constexpr TimingFunction easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    static constexpr TimingFunction easeInEaseOut() { return {0.42, 0.0, 0.58, 1.0}; }
    // The curve of a property change that names no curve of its own.
    static constexpr TimingFunction defaultCurve() { return {0.25, 0.1, 0.25, 1.0}; }

    // Eased progress for linear progress x in [0, 1] (clamped).
    double valueAt(double x) const;

    bool isLinear() const { return m_c1x == m_c1y && m_c2x == m_c2y; }
    bool operator==(const TimingFunction&) const = default;

private:
    double m_c1x = 0.0;
    double m_c1y = 0.0;
    double m_c2x = 1.0;
    double m_c2y = 1.0;
};
