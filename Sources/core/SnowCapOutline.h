#pragma once

#include "core/Point.h"
#include "core/Rect.h"

#include <cstdint>
#include <vector>

class SnowBrush;
struct SnowCap;

// The drawn shape of a snow cap: per visible piece, flat-bottomed mounds
// whose tops wave gently (the waves are fixed to the window's left edge, so
// they travel with it), taper to nothing over the last 15 pt of a window cap
// and break apart where the brush cleared the snow.
class SnowCapOutline
{
public:
    SnowCapOutline() = delete;

    // Closed polygons relative to the cap's (originX, edgeY).
    static std::vector<std::vector<Point>> build(const SnowCap& cap, const SnowBrush* brush, double now);

    // The waves alone, at a local x.
    static double wave(double localX);
    // The relative snow height at local x of one segment (screen-local) of a
    // cap: the waves, tapered at the segment's ends on a window cap.
    static double profile(uint32_t capId, double originX, const Rect& segment, double localX);
};
