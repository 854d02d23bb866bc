/*
 * Finds the bar that carries the snow, places a strip over its top edge and shapes the mound
 * inside that strip. bar() chooses among window frames with y up, while strutRect() derives a bar
 * from reserved screen edges with y down, so its result needs flipping before stripFrame() can use
 * it. Nothing is kept between calls; brushed-away snow comes in through the SnowBrush argument.
 */
#include "core/DockSnowGeometry.h"

#include "core/SnowBrush.h"

#include <algorithm>
#include <cmath>

double DockSnowGeometry::inset(const Rect& dock)
{
    // The cap takes over at a width of about 78: a dock 50 wide is inset by 9, one 400 wide by 14.
    return std::min(0.18 * dock.width(), 14.0);
}

Rect DockSnowGeometry::stripFrame(const Rect& dock)
{
    const double i = inset(dock);
    // With y up, the strip starts 14 below the dock's top, and baseY lifts the snow's base by 12,
    // so the mound rests 2 below that edge.
    return Rect(dock.minX() + i, dock.maxY() - 14, dock.width() - 2 * i, stripHeight);
}

double DockSnowGeometry::profile(double x, double half)
{
    return SnowBrush::roundedEnd(half - std::fabs(x), std::min(half, endRun)) *
           (1 + 0.1 * std::sin(x / 17) + 0.07 * std::sin(x / 7.5));
}

DockSnowGeometry::Mound DockSnowGeometry::mound(double w, const SnowBrush* brush, double now)
{
    Mound m;
    const double c = w / 2 - 4;
    // Written as a negation so that NaN fails too. Widths up to 8 give an empty mound, and
    // infinity must stop here because the int conversion below cannot hold it.
    if (!(c > 0) || !std::isfinite(c))
        return m;
    // Samples lie about 3 apart: width 68 gives c = 30, n = 20 and a step of 3. Very short strips
    // fall back to two steps, which still sample the middle.
    int n = int(2 * c / 3);
    if (n < 3)
        n = 2;
    const double run = std::min(c, endRun);
    const double step = 2 * c / n;
    std::vector<Point> open;
    double previousH = 0;
    for (int i = 0; i <= n; ++i) {
        const double x = i * 2 * c / n - c;
        const double r = brush ? brush->remaining(x, now) : 1.0;
        if (r < 1.0)
            m.brushed = true;
        const double vx = w / 2 + x;
        const double h = SnowBrush::roundedEnd(c - std::fabs(x), run) *
                         (1 + 0.1 * std::sin(x / 17) + 0.07 * std::sin(x / 7.5)) * moundHeight * r;
        // Snow no higher than 0.7 counts as bare, so a brushed gap splits the mound into separate
        // pieces. A piece starts with a ground point one step before its first high sample and
        // ends with one at the next bare sample.
        if (h > 0.7) {
            if (open.empty())
                open.push_back(Point{vx - step, baseY});
            open.push_back(Point{vx, h + baseY});
        } else if (previousH > 0.7) {
            open.push_back(Point{vx, baseY});
            m.pieces.push_back(std::move(open));
            // A moved-from vector has unspecified contents; clearing it lets the empty() test
            // detect the next piece.
            open.clear();
        }
        previousH = h;
    }
    if (!open.empty())
        m.pieces.push_back(std::move(open));
    return m;
}

std::optional<Rect> DockSnowGeometry::bar(const std::vector<Rect>& candidates, const std::vector<Rect>& screens,
                                          std::vector<Rect>* covered)
{
    std::optional<Rect> best;
    double bestArea = 0;
    for (const Rect& c : candidates) {
        for (const Rect& s : screens) {
            const Rect i = c.intersection(s);
            if (i.isNull())
                continue;
            // A window within 2 of the screen's full size is no bar. The same screen is added
            // again for a further window that covers it.
            if (i.width() >= s.width() - 2 && i.height() >= s.height() - 2) {
                if (covered)
                    covered->push_back(s);
                continue;
            }
            // The thickness limit is a third of the screen but at most 220: 200 on a screen 600
            // high, 220 on one 1080 high.
            const bool bottom = c.width() > c.height() && c.height() <= std::min(s.height() / 3, 220.0) &&
                                std::fabs(c.minY() - s.minY()) <= c.height() + 16 && c.minY() <= s.minY() + 16;
            const bool side = c.height() > c.width() && c.width() <= std::min(s.width() / 3, 220.0) &&
                              (c.minX() <= s.minX() + 16 || c.maxX() >= s.maxX() - 16) &&
                              i.maxY() < s.maxY() - 24;
            if (!(bottom || side) || i.width() < 20 || i.height() < 16)
                continue;
            const double area = i.width() * i.height();
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
    }
    return best;
}

std::optional<Rect> DockSnowGeometry::strutRect(const std::vector<uint32_t>& strut, double rootWidth,
                                                double rootHeight)
{
    if (strut.size() < 4)
        return std::nullopt;
    // Struts from other clients are untrusted numbers: clamp to the root.
    const auto clampTo = [](uint32_t v, double limit) { return std::min(double(v), limit); };
    const double left = clampTo(strut[0], rootWidth);
    const double right = clampTo(strut[1], rootWidth);
    const double bottom = clampTo(strut[3], rootHeight);
    const bool partial = strut.size() >= 12;
    // Partial struts give inclusive ends, hence the + 1: 0 to 1919 spans 1920. A reversed pair
    // collapses to an empty span, and callers trim the end to the root again.
    const auto span = [&](size_t a, double limit) {
        if (!partial)
            return std::pair<double, double>{0.0, limit};
        const double s = clampTo(strut[a], limit);
        const double e = clampTo(strut[a + 1], limit);
        return std::pair<double, double>{s, std::max(s, e + 1)};
    };
    // The first nonzero edge wins, in the order bottom, left, right. With y down, a bottom strut
    // of 48 on a root 1080 high starts at y = 1032.
    if (bottom > 0) {
        const auto [s, e] = span(10, rootWidth);
        return Rect(s, rootHeight - bottom, std::min(e, rootWidth) - s, bottom);
    }
    if (left > 0) {
        const auto [s, e] = span(4, rootHeight);
        return Rect(0, s, left, std::min(e, rootHeight) - s);
    }
    if (right > 0) {
        const auto [s, e] = span(6, rootHeight);
        return Rect(rootWidth - right, s, right, std::min(e, rootHeight) - s);
    }
    return std::nullopt;
}
