/*
 * Decides which windows can carry snow and which stretches of a band stay uncovered.
 * Surface::make() screens raw window facts, onScreen() recomputes frames from pixel rectangles,
 * and classify() takes the snow from windows attached to one behind them with the same owner.
 * visibleSegments() cuts a band by the frames covering it. Frames have y up, and classify() needs
 * its list front to back.
 */
#include "core/WindowSnowGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>

std::optional<WindowSnowGeometry::Surface> WindowSnowGeometry::Surface::make(uint32_t id, const Rect& frame, int layer,
                                                                             double alpha, bool isOwn, bool isOverlay,
                                                                             std::optional<int32_t> ownerPID)
{
    // Written so that a NaN alpha fails the test.
    if (isOverlay || layer < 0 || !(alpha > 0.01))
        return std::nullopt;
    if (frame.isNull() || !std::isfinite(frame.minX()) || !std::isfinite(frame.minY()) ||
        !std::isfinite(frame.maxX()) || !std::isfinite(frame.maxY()) || frame.isEmpty())
        return std::nullopt;
    Surface s;
    s.id = id;
    s.frame = frame;
    s.ownerPID = ownerPID;
    // A window that fails this is still returned, since it can cover others or take a press in
    // front of them.
    s.acceptsSnow = !isOwn && layer == 0 && alpha >= 0.95 && frame.width() >= 240 && frame.height() >= 120 &&
                    frame.width() < 30000 && frame.height() < 30000;
    return s;
}

bool operator==(const WindowSnowGeometry::Surface& a, const WindowSnowGeometry::Surface& b)
{
    return a.id == b.id && a.frame == b.frame && a.pixels == b.pixels && a.acceptsSnow == b.acceptsSnow &&
           a.ownerPID == b.ownerPID;
}

std::vector<WindowSnowGeometry::Surface> WindowSnowGeometry::onScreen(std::vector<Surface> surfaces,
                                                                      const Rect& screenFrame,
                                                                      const Rect& screenPixels, double scale)
{
    if (screenPixels.isEmpty() || !(scale > 0) || !std::isfinite(scale))
        return surfaces;
    for (Surface& s : surfaces) {
        if (!s.pixels)
            continue;
        // At scale 2, a window starting 100 pixels below the screen's top ends up 50 below maxY().
        const Rect& p = *s.pixels;
        // The screen's top-left is the same place in both systems; y flips
        // at the screen's top edge.
        s.frame = Rect(screenFrame.minX() + (p.minX() - screenPixels.minX()) / scale,
                       screenFrame.maxY() - (p.maxY() - screenPixels.minY()) / scale, p.width() / scale,
                       p.height() / scale);
    }
    return surfaces;
}

std::vector<WindowSnowGeometry::Surface> WindowSnowGeometry::classify(std::vector<Surface> surfaces)
{
    std::map<int32_t, std::vector<Rect>> parents;
    // Goes back to front, so a window's possible parents are known before it is tested. An
    // attached one is not added and so never becomes a parent itself.
    for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it) {
        Surface& c = *it;
        if (!c.acceptsSnow || !c.ownerPID)
            continue;
        std::vector<Rect>& candidates = parents[*c.ownerPID];
        bool attached = false;
        for (const Rect& p : candidates) {
            // Positive when the window's top is below the parent's. For a parent 500 high it may
            // lie from 32 above to 160 below, with the window at most 380 high.
            const double d = p.maxY() - c.frame.maxY();
            if (d >= -32 && d <= std::min(0.36 * p.height(), 160.0) && c.frame.height() <= 0.76 * p.height() &&
                c.frame.minY() >= p.minY() + 56 && c.frame.minX() >= p.minX() - 32 &&
                c.frame.maxX() <= p.maxX() + 32) {
                attached = true;
                break;
            }
        }
        if (attached)
            c.acceptsSnow = false;
        else
            candidates.push_back(c.frame);
    }
    return surfaces;
}

std::vector<Rect> WindowSnowGeometry::visibleSegments(const Rect& band, const Rect& screen,
                                                      std::span<const Surface> behind)
{
    const Rect i = band.intersection(screen);
    if (i.isEmpty() || !(i.width() > 2))
        return {};
    std::vector<Rect> pieces{i};
    std::vector<Rect> next;
    for (const Surface& occluder : behind) {
        // The margin keeps 6 units clear beside an occluder: one from 50 to 100 cuts a piece from
        // 0 to 200 into 0 to 44 and 106 to 200.
        const Rect g = occluder.frame.insetBy(-6, -6);
        if (!(i.maxY() > g.minY() && g.maxY() > i.minY()))
            continue;
        next.clear();
        for (const Rect& s : pieces) {
            if (s.maxX() > g.minX() && g.maxX() > s.minX()) {
                const double left = g.minX() - s.minX();
                // The left remainder goes in before the right one, which keeps the pieces in
                // left-to-right order; remainders of 2 or less are dropped.
                if (left > 2)
                    next.emplace_back(s.minX(), s.minY(), left, s.height());
                const double right = s.maxX() - g.maxX();
                if (right > 2)
                    next.emplace_back(g.maxX(), s.minY(), right, s.height());
            } else {
                next.push_back(s);
            }
        }
        pieces.swap(next);
        if (pieces.empty())
            return {};
    }
    // Shifted last, as the cuts above compare with frames that are not relative to the screen.
    for (Rect& r : pieces)
        r = r.offsetBy(-screen.minX(), -screen.minY());
    return pieces;
}
