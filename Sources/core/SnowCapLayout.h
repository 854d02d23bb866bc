#pragma once

#include "core/SnowCap.h"
#include "core/WindowSnowGeometry.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// How deep the snow lies and where the caps of a screen go, on one tick of
// the snow world. Depths are fractions 0...1; bands are made from them here.
class SnowCapLayout
{
public:
    SnowCapLayout() = delete;

    static constexpr double windowGrowth = 0.0044;
    static constexpr double newWindowDepth = 0.55;
    static constexpr double floorStart = 0.25;
    // A window behind another whose bottom edge lies at most this far below
    // the other's top edge stands beside it, above its top (a tile of a
    // tiling manager, with borders that may overlap): it does not reach
    // under the other, and the other's cap never lies on it.
    static constexpr double neighbourOverlap = 6.0;

    // Ground growth per accumulating tick at an effect intensity 0...1.
    static double floorGrowth(double intensity);
    // The ground band of a screen (screen-local) and the height toys and
    // grains stand at.
    static Rect groundBand(double screenWidth, double floorDepth);
    static double floorY(double floorDepth);
    // A window's snow band (global).
    static Rect windowBand(const Rect& frame, double depth);
    // Whether a window fills the screen (within 2 pt): it gets no cap there.
    static bool isFullScreen(const Rect& frame, const Rect& screen);

    // {0} and the window numbers of every surface that accepts snow.
    static std::set<uint32_t> liveIds(const std::vector<WindowSnowGeometry::Surface>& tracked);

    // Sets the depth of every window that will show a cap on some screen
    // (it accepts snow, meets a screen and does not fill it): an existing
    // depth grows once when `advance`, a new one starts at 0.55 (0.5544 on
    // an accumulating tick). A window on two screens grows once, not once
    // per screen, so both its caps show one depth.
    static void updateDepths(std::map<uint32_t, double>& depth,
                             const std::vector<WindowSnowGeometry::Surface>& tracked,
                             const std::vector<Rect>& screens, bool advance);

    // The caps of the screen `screen` (global frame): the ground first, then
    // the visible pieces of every window band, front to back. A band is cut
    // where a window in front of its window covers it, and where a window
    // behind its window shows above the top edge without reaching under it
    // (a cap never covers another window's content). The ground lies
    // `floorBase` above the screen's bottom edge (on top of a bottom panel).
    static std::vector<SnowCap> capsForScreen(const Rect& screen,
                                              const std::vector<WindowSnowGeometry::Surface>& tracked,
                                              const std::map<uint32_t, double>& depth, double floorDepth,
                                              double floorBase = 0.0);

    // Forgets the depths of windows that are no longer live.
    static void pruneDepths(std::map<uint32_t, double>& depth, const std::set<uint32_t>& live);
};
