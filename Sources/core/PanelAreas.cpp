/*
 * Turns the traces that desktop panels leave into rectangles, and cuts such rectangles off a
 * monitor. Strut lists become edge strips, and the same lists tell which edges of a single work
 * area need no other cause. What a work area leaves out of a monitor becomes bands, and freeArea
 * moves a monitor's edges inwards past panel rectangles such as these strips and bands. Nothing is
 * kept between calls, so a result depends on the arguments alone.
 */
#include "core/PanelAreas.h"

#include <algorithm>
#include <utility>

std::vector<Rect> PanelAreas::strutRects(const std::vector<uint32_t>& strut, double rootWidth, double rootHeight)
{
    std::vector<Rect> out;
    if (strut.size() != 12 && strut.size() != 4)
        return out;
    const bool partial = strut.size() == 12;
    // A span's start and end are both inclusive.
    const auto span = [&](size_t start, double whole) -> std::pair<double, double> {
        // The four-value form has no entries from index 4 on, so this return has to come before
        // strut[start] is read.
        if (!partial)
            return {0.0, whole};
        const double from = std::clamp(double(strut[start]), 0.0, whole);
        // Adding 1 makes the inclusive end exclusive: 0 to 1919 on a root 1920 wide gives 0 to
        // 1920. Using `from` as the lower bound collapses a reversed span (500 to 100) to zero
        // length, which add then drops.
        const double to = std::clamp(double(strut[start + 1]) + 1.0, from, whole);
        // A partial strut with an empty span is read as the whole edge, as
        // window managers do.
        if (strut[start] == 0 && strut[start + 1] == 0)
            return {0.0, whole};
        return {from, to};
    };
    const auto add = [&](const Rect& r) {
        if (r.width() > 0 && r.height() > 0)
            out.push_back(r);
    };
    // A depth beyond the root is cut to the root's size, so the right and bottom strips never
    // start at a negative coordinate.
    const double left = std::min(double(strut[0]), rootWidth);
    const double right = std::min(double(strut[1]), rootWidth);
    const double top = std::min(double(strut[2]), rootHeight);
    const double bottom = std::min(double(strut[3]), rootHeight);
    if (left > 0) {
        const auto [y0, y1] = span(4, rootHeight);
        add(Rect(0, y0, left, y1 - y0));
    }
    if (right > 0) {
        const auto [y0, y1] = span(6, rootHeight);
        add(Rect(rootWidth - right, y0, right, y1 - y0));
    }
    if (top > 0) {
        const auto [x0, x1] = span(8, rootWidth);
        add(Rect(x0, 0, x1 - x0, top));
    }
    if (bottom > 0) {
        const auto [x0, x1] = span(10, rootWidth);
        add(Rect(x0, rootHeight - bottom, x1 - x0, bottom));
    }
    return out;
}

Rect PanelAreas::beyondStruts(const Rect& workArea, double rootWidth, double rootHeight,
                              const std::vector<std::vector<uint32_t>>& struts)
{
    // The deepest reach of any strut on each edge: left, right, top, bottom.
    double reach[4] = {0, 0, 0, 0};
    for (const std::vector<uint32_t>& strut : struts) {
        if (strut.size() != 12 && strut.size() != 4)
            continue;
        for (size_t edge = 0; edge < 4; ++edge)
            reach[edge] = std::max(reach[edge], double(strut[edge]));
    }
    // A gap is explained whole or not at all. With a strut 32 deep, a gap of 32 goes back to the
    // root's edge, while a gap of 60 stays 60 because something besides the strut must hold part
    // of it.
    const auto explained = [&](double gap, size_t edge) { return gap > 0 && gap <= reach[edge]; };
    double left = workArea.minX();
    double right = workArea.maxX();
    double top = workArea.minY();
    double bottom = workArea.maxY();
    if (explained(left, 0))
        left = 0;
    if (explained(rootWidth - right, 1))
        right = rootWidth;
    if (explained(top, 2))
        top = 0;
    if (explained(rootHeight - bottom, 3))
        bottom = rootHeight;
    return Rect(left, top, right - left, bottom - top);
}

std::vector<Rect> PanelAreas::outsideWorkArea(const Rect& monitor, const Rect& workArea)
{
    std::vector<Rect> out;
    const Rect inside = monitor.intersection(workArea);
    // A work area that misses the monitor says nothing about it.
    if (inside.isEmpty())
        return out;
    // The top and bottom bands take the monitor's full width and the side bands only the height
    // between them, so no two overlap. On a 1920 by 1080 monitor at the origin whose work area
    // starts at (60, 30) and runs to the far corner, the bands are 1920 by 30 and 60 by 1050.
    if (inside.minY() > monitor.minY())
        out.push_back(Rect(monitor.minX(), monitor.minY(), monitor.width(), inside.minY() - monitor.minY()));
    if (inside.maxY() < monitor.maxY())
        out.push_back(Rect(monitor.minX(), inside.maxY(), monitor.width(), monitor.maxY() - inside.maxY()));
    if (inside.minX() > monitor.minX())
        out.push_back(Rect(monitor.minX(), inside.minY(), inside.minX() - monitor.minX(), inside.height()));
    if (inside.maxX() < monitor.maxX())
        out.push_back(Rect(inside.maxX(), inside.minY(), monitor.maxX() - inside.maxX(), inside.height()));
    return out;
}

std::optional<Rect> PanelAreas::workAreaFor(const Rect& monitor, const std::vector<Rect>& perMonitor,
                                            const std::optional<Rect>& desktop)
{
    const Rect* best = nullptr;
    double bestArea = 0;
    for (const Rect& area : perMonitor) {
        const Rect common = area.intersection(monitor);
        const double size = common.isEmpty() ? 0.0 : common.width() * common.height();
        // Strictly greater, starting from 0: an area that only touches the monitor is never
        // chosen, and of two equal overlaps the first in the list wins.
        if (size > bestArea) {
            bestArea = size;
            best = &area;
        }
    }
    if (best)
        return *best;
    return desktop;
}

Rect PanelAreas::freeArea(const Rect& monitor, const std::vector<Rect>& panels)
{
    double left = monitor.minX();
    double top = monitor.minY();
    double right = monitor.maxX();
    double bottom = monitor.maxY();
    // Within a pixel of the edge counts as reaching it.
    constexpr double slack = 1.0;
    for (const Rect& panel : panels) {
        // Clipped first, so that a panel reaching onto a neighbouring monitor is judged by the
        // shape of its part on this one.
        const Rect p = panel.intersection(monitor);
        if (p.isEmpty())
            continue;
        const bool wide = p.width() >= p.height();
        // A panel moves one edge at most, and a square one counts as wide. A 1920 by 40 panel at y
        // 1040 of a 1080 high monitor brings the bottom to 1040. Bottom is tried before top, so a
        // wide panel touching both counts as a bottom bar.
        if (wide && p.maxY() >= monitor.maxY() - slack)
            bottom = std::min(bottom, p.minY());
        else if (wide && p.minY() <= monitor.minY() + slack)
            top = std::max(top, p.maxY());
        else if (!wide && p.minX() <= monitor.minX() + slack)
            left = std::max(left, p.maxX());
        else if (!wide && p.maxX() >= monitor.maxX() - slack)
            right = std::min(right, p.minX());
    }
    // Bars that would leave nothing free leave the monitor as it is.
    if (right <= left || bottom <= top)
        return monitor;
    return Rect(left, top, right - left, bottom - top);
}
