#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Which of the user's windows carry snow on their top edge, and which pieces
// of a snow band stay visible behind the windows stacked in front of it.
// Global coordinates, y up from the lower-left corner of the desktop: a
// window's top edge is its maxY. No state.
class WindowSnowGeometry
{
public:
    WindowSnowGeometry() = delete;

    // One on-screen window as the snow world sees it.
    struct Surface
    {
        uint32_t id = 0;
        Rect frame;
        // The outer frame in root pixels (y down), when read from the
        // server: `frame` is it converted at the scale of the screen holding
        // its middle, which is wrong on another screen of a different scale
        // (see onScreen).
        std::optional<Rect> pixels;
        // Cleared by classify() for attached sheets and panels.
        bool acceptsSnow = false;
        std::optional<int32_t> ownerPID;

        // No surface for our own overlays, windows below the normal layer,
        // (nearly) invisible ones and empty or non-finite frames. The rest
        // stay as occluders; only large, opaque, normal-layer windows of
        // other applications accept snow.
        static std::optional<Surface> make(uint32_t id, const Rect& frame, int layer, double alpha, bool isOwn,
                                           bool isOverlay, std::optional<int32_t> ownerPID);

        friend bool operator==(const Surface& a, const Surface& b);
    };

    // `surfaces` front to back; the same surfaces in the same order, with
    // snow taken from every sheet or panel attached to a window of the same
    // process behind it.
    static std::vector<Surface> classify(std::vector<Surface> surfaces);

    // `surfaces` as they stand on one screen: every frame read from the
    // server converted again from its root pixels with that screen's scale,
    // from the screen's area in root pixels (`screenPixels`, y down) to its
    // frame in points (`screenFrame`, y up). A window across two screens of
    // different scales lies at different points on each. Surfaces without
    // pixels, and screens without an area in pixels, keep their frames.
    // Whether a surface accepts snow stays as classified.
    static std::vector<Surface> onScreen(std::vector<Surface> surfaces, const Rect& screenFrame,
                                         const Rect& screenPixels, double scale);

    // The pieces of `band` on `screen` not covered by any of `behind` (the
    // windows in front of the band's window, each grown by 6 pt), left to
    // right, relative to the screen's lower-left corner.
    static std::vector<Rect> visibleSegments(const Rect& band, const Rect& screen, std::span<const Surface> behind);
};
