/*
 * Places the snow caps of a screen from tracked window surfaces and a depth map that the caller
 * owns. updateDepths creates and grows the entries, capsForScreen reads them to build the caps,
 * and pruneDepths, given the set from liveIds, drops the stale ones. A window without an entry is
 * drawn at the starting depth. Nothing is stored here between calls.
 */
#include "core/SnowCapLayout.h"

#include <algorithm>
#include <cstddef>

// Runs from 0.0008 at intensity 0 to 0.002 at intensity 1, so the ground still grows at the lowest
// intensity.
double SnowCapLayout::floorGrowth(double intensity)
{
    return (0.6 * intensity + 0.4) * 0.002;
}

Rect SnowCapLayout::groundBand(double screenWidth, double floorDepth)
{
    return Rect(0, -1, screenWidth, floorDepth * 10 + 5);
}

// Stays 1 pt under the top of groundBand: at depth 0.25 the band ends at 6.5 and this gives 5.5.
double SnowCapLayout::floorY(double floorDepth)
{
    return floorDepth * 10 + 3;
}

Rect SnowCapLayout::windowBand(const Rect& frame, double depth)
{
    return Rect(frame.minX() + 24, frame.maxY() - 2, frame.width() - 48, depth * 6 + 4);
}

bool SnowCapLayout::isFullScreen(const Rect& frame, const Rect& screen)
{
    return frame.width() >= screen.width() - 2 && frame.height() >= screen.height() - 2;
}

std::set<uint32_t> SnowCapLayout::liveIds(const std::vector<WindowSnowGeometry::Surface>& tracked)
{
    std::set<uint32_t> live{0};
    for (const auto& s : tracked) {
        if (s.acceptsSnow)
            live.insert(s.id);
    }
    return live;
}

void SnowCapLayout::updateDepths(std::map<uint32_t, double>& depth,
                                 const std::vector<WindowSnowGeometry::Surface>& tracked,
                                 const std::vector<Rect>& screens, bool advance)
{
    // 0.5544 is newWindowDepth plus one windowGrowth, so a window first seen on an accumulating
    // tick already has that tick's growth.
    const double fresh = advance ? 0.5544 : newWindowDepth;
    for (const auto& s : tracked) {
        if (!s.acceptsSnow)
            continue;
        const bool shown = std::any_of(screens.begin(), screens.end(), [&](const Rect& f) {
            return s.frame.intersects(f) && !isFullScreen(s.frame, f);
        });
        if (!shown)
            continue;
        const auto it = depth.find(s.id);
        if (it == depth.end())
            depth[s.id] = fresh;
        else
            it->second = std::min(it->second + (advance ? windowGrowth : 0.0), 1.0);
    }
}

std::vector<SnowCap> SnowCapLayout::capsForScreen(const Rect& screen,
                                                  const std::vector<WindowSnowGeometry::Surface>& tracked,
                                                  const std::map<uint32_t, double>& depth, double floorDepth,
                                                  double floorBase)
{
    std::vector<SnowCap> caps;
    caps.push_back(
        SnowCap{0, {groundBand(screen.width(), floorDepth).offsetBy(0, floorBase)}, floorDepth, 0, floorBase});
    std::vector<WindowSnowGeometry::Surface> covering;
    // The position in the list is the stacking order, front first; sorting the list differently
    // would change which windows hide a cap.
    for (size_t k = 0; k < tracked.size(); ++k) {
        const auto& s = tracked[k];
        if (!s.acceptsSnow || !s.frame.intersects(screen) || isFullScreen(s.frame, screen))
            continue;
        const auto it = depth.find(s.id);
        const double d = it == depth.end() ? newWindowDepth : it->second;
        // What the cap may not lie on: every window in front of this one,
        // and the windows behind it that do not reach under its top edge (a
        // tile above it, a window resting on its top): snow on this window
        // lies over those where they show, over their content.
        covering.assign(tracked.begin(), tracked.begin() + std::ptrdiff_t(k));
        // With this window's top at 800, a window behind it whose bottom is at 794 or higher cuts
        // the cap, while one with its bottom at 790 does not.
        for (size_t b = k + 1; b < tracked.size(); ++b) {
            if (tracked[b].frame.minY() >= s.frame.maxY() - neighbourOverlap)
                covering.push_back(tracked[b]);
        }
        auto segments = WindowSnowGeometry::visibleSegments(windowBand(s.frame, d), screen, covering);
        if (segments.empty())
            continue;
        caps.push_back(SnowCap{s.id, std::move(segments), d, s.frame.minX() - screen.minX(),
                               s.frame.maxY() - screen.minY()});
    }
    return caps;
}

void SnowCapLayout::pruneDepths(std::map<uint32_t, double>& depth, const std::set<uint32_t>& live)
{
    std::erase_if(depth, [&](const auto& entry) { return !live.contains(entry.first); });
}
