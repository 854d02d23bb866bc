/*
 * Evaluates an easing curve whose x and y are both cubics of a hidden parameter t: it solves x for
 * t, then returns y at that t.
 */
#include "platform/layers/TimingFunction.h"

#include <cmath>

namespace {

// One coordinate of the cubic Bézier with end points 0 and 1.
double bezier(double t, double c1, double c2)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t;
}

double bezierSlope(double t, double c1, double c2)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * c1 + 6.0 * u * t * (c2 - c1) + 3.0 * t * t * (1.0 - c2);
}

} // namespace

double TimingFunction::valueAt(double x) const
{
    // The negated test sends NaN to 0 as well.
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    if (isLinear())
        return x;
    // Solve bezier_x(t) = x: Newton from x, falling back to bisection.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(t, m_c1x, m_c2x) - x;
        if (std::abs(err) < 1e-9)
            return bezier(t, m_c1y, m_c2y);
        const double slope = bezierSlope(t, m_c1x, m_c2x);
        if (std::abs(slope) < 1e-6)
            break;
        // For easeIn at x = 0.5, the curve gives 0.6575 with slope 1.185, so t moves from 0.5 to
        // about 0.367.
        t -= err / slope;
    }
    // Bisection needs x to rise with t, which holds while both control x values lie in 0 to 1. It
    // needs no slope, so flat spots do not stop it.
    double lo = 0.0;
    double hi = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double v = bezier(t, m_c1x, m_c2x);
        if (std::abs(v - x) < 1e-10)
            break;
        if (v < x)
            lo = t;
        else
            hi = t;
        t = 0.5 * (lo + hi);
    }
    return bezier(t, m_c1y, m_c2y);
}
