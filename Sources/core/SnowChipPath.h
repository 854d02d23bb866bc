#pragma once

#include "core/Point.h"

#include <vector>

// The whole fall of one chip of brushed-off snow, worked out once and then
// played as keyframes: steps of 1/60 s with air drag and gravity, ending
// 155 pt below the start or resting on the view's bottom edge (y = 1) for 16
// frames.
class SnowChipPath
{
public:
    SnowChipPath() = delete;

    static constexpr double frame = 1.0 / 60.0;
    static constexpr double drag = 0.9826522356650732; // e^(-1.05/60)
    static constexpr double fallLimit = 155.0;
    static constexpr int restFrames = 16;

    // Size factor of a chip of `mass` points: sqrt(mass) clamped to 1.2...2.45.
    static double sizeFactor(double mass);
    static double gravity(double mass);
    // Horizontal and vertical start speed from the random spreads (drawn by
    // the caller: spreadX in -9...9, spreadY in 0...12) and the pointer's
    // horizontal speed.
    static Point launch(double spreadX, double spreadY, double pointerSpeedX);

    // The points of the path from `start`, one per frame (the first is the
    // start). Empty when the start is not finite.
    static std::vector<Point> fall(Point start, Point velocity, double gravity);
    static double duration(const std::vector<Point>& path) { return path.empty() ? 0.0 : double(path.size() - 1) * frame; }
};
