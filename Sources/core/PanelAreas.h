#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the desktop's panels and docks are, and what of a monitor they leave
// free. Root coordinates: device pixels, y down, origin at the top-left of
// the whole desktop.
//
// A panel shows itself to other programs in up to three ways, and any one may
// be all there is: its own window (of the dock type; the window manager may
// keep it out of its lists), the edge strip it reserves (a strut), or only
// the work area the window manager publishes (a shell that draws its bar
// itself has no window for it at all).
class PanelAreas
{
public:
    PanelAreas() = delete;

    // The strips reserved by a _NET_WM_STRUT_PARTIAL (12 values) or
    // _NET_WM_STRUT (4) on a root of the given size, on every side that
    // reserves any; none for another number of values.
    static std::vector<Rect> strutRects(const std::vector<uint32_t>& strut, double rootWidth, double rootHeight);

    // The desktop's single work area (root coordinates, on a root of the
    // given size) with every edge moved back out to the root's edge where
    // the given struts (each as strutRects takes it) reserve at least as
    // much: the window manager narrows that one area on every monitor by the
    // deepest strut of each edge, while the strut itself says which part of
    // the edge its panel holds. What stays is what only the work area tells
    // of (a bar a shell draws itself, reserving no strut).
    static Rect beyondStruts(const Rect& workArea, double rootWidth, double rootHeight,
                             const std::vector<std::vector<uint32_t>>& struts);

    // The bands along `monitor`'s edges that lie outside `workArea`.
    static std::vector<Rect> outsideWorkArea(const Rect& monitor, const Rect& workArea);

    // The work area that applies to `monitor`: the one of the per-monitor
    // list that lies on it (the one covering most of it), else the desktop's
    // single one.
    static std::optional<Rect> workAreaFor(const Rect& monitor, const std::vector<Rect>& perMonitor,
                                           const std::optional<Rect>& desktop);

    // What the bars along `monitor`'s edges leave free of it: a panel that
    // lies along an edge (it reaches that edge and is longer along it than
    // it is deep) moves that edge inwards. Panels elsewhere on the monitor
    // (a floating dock in its middle) leave the edges alone.
    static Rect freeArea(const Rect& monitor, const std::vector<Rect>& panels);
};
