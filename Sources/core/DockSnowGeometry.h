#pragma once

#include "core/Point.h"
#include "core/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

class SnowBrush;

// Where the strip of snow above the dock or panel goes and what its mound
// looks like. Global coordinates y up; the strip's own coordinates have
// their origin at its lower-left corner.
class DockSnowGeometry
{
public:
    DockSnowGeometry() = delete;

    static constexpr double stripHeight = 38.0;
    static constexpr double baseY = 12.0;
    static constexpr double moundHeight = 6.5;
    static constexpr double endRun = 14.0;

    static double inset(const Rect& dock);
    // 38 pt high, its bottom 14 pt below the dock's top edge.
    static Rect stripFrame(const Rect& dock);
    // The mound's relative height at local x (0 at the middle), half-length
    // `half`.
    static double profile(double x, double half);

    struct Mound
    {
        std::vector<std::vector<Point>> pieces;
        // Some point had snow missing: the brush is still needed.
        bool brushed = false;
    };
    // The mound of a strip `width` wide, with what the brush removed.
    static Mound mound(double width, const SnowBrush* brush, double now);

    // Which of the candidate dock windows (global frames) is a bar along a
    // screen's bottom or side, and its part on that screen. Side bars whose
    // top reaches the screen's top get none (the strip would be off screen).
    // Windows covering a whole screen are reported in `covered`.
    static std::optional<Rect> bar(const std::vector<Rect>& candidates, const std::vector<Rect>& screens,
                                   std::vector<Rect>* covered = nullptr);

    // The bar a panel reserves with _NET_WM_STRUT_PARTIAL (12 values) or
    // _NET_WM_STRUT (4) on a root of the given size, in root coordinates
    // (y down, origin top-left): the bottom, left or right strip it reserves;
    // none for a top strip or nothing reserved.
    static std::optional<Rect> strutRect(const std::vector<uint32_t>& strut, double rootWidth, double rootHeight);
};
