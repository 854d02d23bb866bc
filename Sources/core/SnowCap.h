#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <vector>

// One snow cap of a screen as handed to its snow view: the snow on one
// window's top edge, or (id 0) the ground along the bottom of the screen.
// Screen-local coordinates, y up.
struct SnowCap
{
    uint32_t id = 0;
    // The visible pieces of the cap's band, left to right.
    std::vector<Rect> segments;
    // 0...1, the depth the cap was built with.
    double depth = 0.0;
    // The window's left and top edge; 0 for the ground.
    double originX = 0.0;
    double edgeY = 0.0;

    friend bool operator==(const SnowCap&, const SnowCap&) = default;
};
