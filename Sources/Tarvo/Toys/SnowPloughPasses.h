#pragma once

#include "Tarvo/Toys/WinterToys.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/SnowCap.h"

#include <QPointF>

#include <cstdint>
#include <optional>

class WindowSnowView;

// What the plough asks of one screen's snow: where a drop point lands on
// window snow, which lower stretch comes next, and clearing a stretch as the
// plough drives over it. All in the snow view's coordinates (y up).
//
// The passes hold the view by pointer: they live in the toys, which the view
// owns and stops before it goes.
class SnowPloughPasses
{
public:
    // The pass for a plough dropped at `p`: along the nearest visible piece
    // of window snow within 14 pt sideways and 22 pt up or down; the ground
    // never takes a plough.
    static std::optional<WinterToys::PloughTarget> target(WindowSnowView& view, QPointF p);
    // A pass along `section` of `cap`, starting where the plough comes from
    // (clamped into the stretch) and ending at the stretch's farther end.
    static WinterToys::PloughTarget pass(WindowSnowView& view, const SnowCap& cap, const Rect& section,
                                         double approachingX);
    // The best lower stretch after a pass that ended at `p` on cap
    // `excluding`: on another window, at least 22 pt lower, at most 130 pt
    // aside.
    static std::optional<WinterToys::PloughTarget> nextPass(WindowSnowView& view, Point p, uint32_t excluding);
    // Clears cap `capID` from local x `a` to `b` and throws a few chips ahead.
    static void plough(WindowSnowView& view, uint32_t capID, double a, double b, bool rightward, double now);
};
