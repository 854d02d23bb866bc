#pragma once

#include "core/Point.h"
#include "core/Rect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What the pointer or the plough has taken from one snow surface, in columns
// 10 pt wide along the surface's local x axis (column i spans 10i..10i+10),
// and how it grows back: 1/32 of the full height per second after the moment
// of the cut. A column never cut has lost nothing. Times are seconds on the
// snow world's monotonic clock.
class SnowBrush
{
public:
    // A piece of snow an operation removed, in the surface's local
    // coordinates (x along it, y up from its base).
    struct Fragment
    {
        Point origin;
        // sweep(): the removed height in points; plough(): the fraction of
        // the full height that was still there.
        double mass = 0.0;

        friend bool operator==(const Fragment&, const Fragment&) = default;
    };

    static constexpr double columnWidth = 10.0;
    static constexpr double radius = 17.0;
    static constexpr double strength = 1.6;
    static constexpr double smallestCut = 0.075;
    static constexpr double regrowthSeconds = 32.0;
    static constexpr double ploughDelay = 3.0;

    SnowBrush() = default;

    // The fraction of the full height present at local x, 0...1.
    double remaining(double x, double now) const;

    // 0 at a band's end, 1 from `run` inward, a quarter circle in between.
    static double roundedEnd(double distance, double run);

    // Applies one pointer stroke from `from` to `to` (local points) to the
    // columns whose centres lie in `within` (lo, hi) and near the stroke.
    // `profile` gives the relative height at a local x (about 1). Returns
    // what it removed, column by column.
    std::vector<Fragment> sweep(Point from, Point to, std::pair<double, double> within, double height, double now,
                                const std::function<double(double)>& profile);

    // Clears every column the range a..b touches and keeps it bare for 3 s.
    std::vector<Fragment> plough(double a, double b, double now);

    // Where a plough run starts (x clamped to the range) and ends (the
    // farther end; the upper one at equal distances).
    static std::pair<double, double> ploughTravel(double x, std::pair<double, double> within);

    // The best ledge below `from` to drop onto: at most 130 pt away sideways,
    // its middle at least 22 pt lower; the lowest 1.6 * distance + drop wins.
    static std::optional<size_t> lowerLedge(Point from, const std::vector<Rect>& candidates);

    // True when nothing is missing anywhere at `now`.
    bool isWhole(double now) const;

private:
    double loss(int64_t column, double now) const;

    struct Cut
    {
        double loss = 0.0;
        double time = 0.0;
    };
    std::map<int64_t, Cut> m_cuts;
};
