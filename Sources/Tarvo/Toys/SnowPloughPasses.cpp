/*
 * Turns a point on a screen into a plough's pass over a piece of window snow, and clears the snow
 * as the pass goes. A target holds a start, an end and two callbacks: one clears a stretch, the
 * other looks for a lower ledge and returns a target of the same kind, so passes chain one at a
 * time. Drive positions are in the view's coordinates, while a cap's brush takes x relative to the
 * cap's originX.
 */
#include "Tarvo/Toys/SnowPloughPasses.h"

#include "Tarvo/Snow/WindowSnowView.h"
#include "core/SnowBrush.h"
#include "platform/layers/MediaClock.h"

#include <algorithm>
#include <cmath>

std::optional<WinterToys::PloughTarget> SnowPloughPasses::target(WindowSnowView& view, QPointF p)
{
    const QRectF bounds = view.layer()->bounds();
    if (!bounds.contains(p))
        return std::nullopt;
    const Point at{p.x(), p.y()};
    for (const SnowCap& cap : view.geometry()) {
        if (cap.id == 0)
            continue;
        const Rect* best = nullptr;
        double bestDistance = 0;
        for (const Rect& segment : cap.segments) {
            const Rect reach(segment.minX() - 14, segment.minY() - 22, segment.width() + 28, segment.height() + 44);
            if (!reach.contains(at))
                continue;
            // Only the sideways gap counts: a point straight above or below the segment scores 0,
            // and of equal segments the first stays.
            double distance = 0;
            if (at.x < segment.minX())
                distance = segment.minX() - at.x;
            else if (at.x > segment.maxX())
                distance = at.x - segment.maxX();
            if (!best || distance < bestDistance) {
                best = &segment;
                bestDistance = distance;
            }
        }
        if (best)
            return pass(view, cap, *best, at.x);
    }
    return std::nullopt;
}

WinterToys::PloughTarget SnowPloughPasses::pass(WindowSnowView& view, const SnowCap& cap, const Rect& section,
                                                double approachingX)
{
    const auto [startX, endX] = SnowBrush::ploughTravel(approachingX, {section.minX(), section.maxX()});
    const double y = cap.edgeY + 1;
    WinterToys::PloughTarget target;
    target.start = QPointF(startX, y);
    target.end = QPointF(endX, y);
    WindowSnowView* v = &view;
    const uint32_t id = cap.id;
    const double originX = cap.originX;
    const bool rightward = endX > startX;
    // Keeps the cap's id instead of a reference, since the geometry can change before the call.
    // With originX 300, a view x of 340 reaches the brush as 40.
    target.clear = [v, id, originX, rightward](double lower, double upper) {
        plough(*v, id, lower - originX, upper - originX, rightward, MediaClock::now());
    };
    const double ex = endX;
    target.next = [v, ex, y, id]() { return nextPass(*v, Point{ex, y}, id); };
    return target;
}

std::optional<WinterToys::PloughTarget> SnowPloughPasses::nextPass(WindowSnowView& view, Point p, uint32_t excluding)
{
    std::vector<std::pair<const SnowCap*, Rect>> candidates;
    for (const SnowCap& cap : view.geometry()) {
        if (cap.id == 0 || cap.id == excluding)
            continue;
        // Each segment becomes a line without height at the y a pass drives along, so ledges are
        // compared by where the plough would run.
        for (const Rect& segment : cap.segments)
            candidates.emplace_back(&cap, Rect(segment.minX(), cap.edgeY + 1, segment.width(), 0));
    }
    // Built in the order of candidates, so the index that comes back fits both lists.
    std::vector<Rect> rects;
    rects.reserve(candidates.size());
    for (const auto& c : candidates)
        rects.push_back(c.second);
    const std::optional<size_t> i = SnowBrush::lowerLedge(p, rects);
    if (!i || *i >= candidates.size())
        return std::nullopt;
    // The pass keeps its own copy of the cap.
    const SnowCap cap = *candidates[*i].first;
    return pass(view, cap, candidates[*i].second, p.x);
}

void SnowPloughPasses::plough(WindowSnowView& view, uint32_t capID, double a, double b, bool rightward, double now)
{
    const auto cap = std::find_if(view.geometry().begin(), view.geometry().end(),
                                  [capID](const SnowCap& c) { return c.id == capID; });
    // A cap that has gone since the pass was made is left alone.
    if (cap == view.geometry().end() || !view.caps().count(capID))
        return;
    const SnowCap found = *cap;
    const std::vector<SnowBrush::Fragment> removed = view.brushes()[capID].plough(a, b, now);
    view.redrawCap(capID, now);
    // Reduced motion drops only the chips; the snow is already cleared and redrawn here.
    if (view.reduceToyMotion())
        return;
    const size_t chips = std::min<size_t>(3, removed.size());
    // Looks at the first three removed fragments at most. One that lies off the cap's segments is
    // skipped and not replaced, so fewer chips may fly.
    for (size_t k = 0; k < chips; ++k) {
        const double x = removed[k].origin.x + found.originX;
        const bool onSnow = std::any_of(found.segments.begin(), found.segments.end(),
                                        [x](const Rect& s) { return s.minX() <= x && x <= s.maxX(); });
        if (onSnow)
            view.shedChip(Point{x, found.edgeY + 4}, 3.5 * removed[k].mass, rightward ? 310 : -310);
    }
}
