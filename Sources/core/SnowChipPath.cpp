/*
 * Works out a snow chip's size, gravity, start speed and flight path from the removed mass and the
 * pointer's speed, with no state and no randomness of its own.
 */
#include "core/SnowChipPath.h"

#include <algorithm>
#include <cmath>

double SnowChipPath::sizeFactor(double mass)
{
    // A NaN mass passes through max and sqrt, so it is caught before clamp and gets the smallest
    // size.
    const double k = std::sqrt(std::max(mass, 0.0));
    return std::clamp(std::isnan(k) ? 1.2 : k, 1.2, 2.45);
}

double SnowChipPath::gravity(double mass)
{
    return 780 + 480 * std::min(mass / 18.0, 1.0);
}

Point SnowChipPath::launch(double spreadX, double spreadY, double pointerSpeedX)
{
    // At 500 pt/s the sideways push of 110 is cut to 105 and the lift is 60; moving left lifts
    // just as much.
    return Point{spreadX + std::clamp(0.22 * pointerSpeedX, -105.0, 105.0),
                 spreadY + std::min(0.12 * std::fabs(pointerSpeedX), 68.0)};
}

std::vector<Point> SnowChipPath::fall(Point start, Point velocity, double g)
{
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(velocity.x) ||
        !std::isfinite(velocity.y) || !std::isfinite(g) || g <= 0)
        return {};
    std::vector<Point> path{start};
    Point p = start;
    double vx = velocity.x;
    double vy = velocity.y;
    // Gravity at least 780 pt/s^2 ends every fall within a few seconds; the
    // bound only guards against a start far above its limit.
    for (int step = 0; step < 6000; ++step) {
        // Drag slows only the sideways speed; both speeds are updated before the position.
        vx *= drag;
        vy -= g * frame;
        p.x += vx * frame;
        p.y += vy * frame;
        if (p.y <= 1.0) {
            path.insert(path.end(), restFrames, Point{p.x, 1.0});
            return path;
        }
        path.push_back(p);
        if (p.y <= start.y - fallLimit)
            return path;
    }
    return path;
}
