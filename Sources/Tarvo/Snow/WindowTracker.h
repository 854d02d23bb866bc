#pragma once

#include "core/Clock.h"
#include "core/Rect.h"
#include "core/WindowSnowGeometry.h"
#include "platform/x11/DesktopCoordinates.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class X11Display;
class X11OwnSurfaces;
class X11WindowSnapshot;

// The user's windows as the snow world sees them, from the shared window
// snapshot: outer frames with their decorations, in global y-up points,
// front to back as the X server stacks them, classified.
//
// The list is worked out again only after the snapshot was read again (the X
// server reported a change) or a second has passed (opacity changes send no
// event we follow); in between the last list is handed out again.
class WindowTracker final
{
public:
    // One client window as read from the server.
    struct RawWindow
    {
        uint32_t id = 0;
        // The outer frame in root pixels, y down; none when unreadable.
        std::optional<Rect> bounds;
        // _NET_WM_WINDOW_TYPE and _NET_WM_STATE boiled down.
        int layer = 0;
        double alpha = 1.0;
        std::optional<int32_t> pid;
        bool viewable = true;
        bool onCurrentDesktop = true;
        // Where the root's child holding the window (its frame) stands in
        // the server's stacking, bottom to top; -1 when not known.
        int stackPosition = -1;
    };

    // `own`: the application's surfaces, skipped as overlays.
    WindowTracker(X11Display& display, X11WindowSnapshot& windows, const X11OwnSurfaces& own, const Clock& clock);

    // The windows below `belowWindow` when it is in the stacking list (our
    // own snow-cap windows are override-redirect and are not, so normally
    // all of them). A window number of 0 gives an empty list.
    std::vector<WindowSnowGeometry::Surface> snapshot(uint32_t belowWindow);

    // Turns raw records (front to back) into surfaces: drops unviewable ones
    // and those on other workspaces, converts root pixels (y down, scaled by
    // the screen each window is on; none scaled without screens) to y-up
    // points with the desktop's bottom edge `bottom`, marks our own
    // process's windows and skips our own overlays.
    static std::vector<WindowSnowGeometry::Surface> surfaces(
        const std::vector<RawWindow>& raw, double bottom,
        const std::vector<DesktopCoordinates::ScreenScale>& screens, int32_t ownPid,
                                                             const std::set<uint32_t>& overlays);

    // Raw records (bottom to top as the window manager lists them) in the
    // order the server stacks their frames, bottom to top. Some managers
    // (herbstluftwm, fluxbox, JWM) list their clients in the order they
    // were mapped, whatever the stacking: a window listed above another may
    // lie below it. Windows of one frame, and those whose place is not
    // known, keep their order in the list.
    static void orderAsStacked(std::vector<RawWindow>& raw);

    // Forces the next snapshot to read the server.
    void invalidate() { m_dirty = true; }
    // Snapshots that read the server (for tests and measurements).
    quint64 reads() const { return m_reads; }
    // The clock that ages the last list; null goes back to the system's.
    // A new clock makes the age of the last read meaningless: the next
    // snapshot reads afresh.
    void setClockForTesting(const Clock* clock)
    {
        m_clock = clock ? clock : &Clock::system();
        m_dirty = true;
    }

private:
    // The shared snapshot's clients as raw records, bottom to top.
    std::vector<RawWindow> rawWindows();

    X11Display* m_display;
    X11WindowSnapshot* m_windows;
    const X11OwnSurfaces* m_own;
    const Clock* m_clock;
    bool m_dirty = true;
    quint64 m_seenReads = 0;
    double m_readAt = -1.0;
    uint32_t m_lastBelow = 0;
    std::vector<WindowSnowGeometry::Surface> m_last;
    quint64 m_reads = 0;
};
