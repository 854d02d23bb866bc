/*
 * Turns the X11 window snapshot into the classified list of windows lying under a given one.
 * snapshot() first decides whether its last answer still holds; if not, client properties are
 * gathered, put in stacking order, cut off at the given window and converted to global y-up
 * points. The answer is kept with the snapshot's read count and the window it was made for, and a
 * change in either rebuilds it.
 */
#include "Tarvo/Snow/WindowTracker.h"

#include "core/Clock.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11OwnSurfaces.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

// A stacking list is read at most this often without an event saying it
// changed (opacity changes, for one, send none we listen to).
constexpr double maximumAge = 1.0;

} // namespace

WindowTracker::WindowTracker(X11Display& display, X11WindowSnapshot& windows, const X11OwnSurfaces& own,
                             const Clock& clock)
    : m_display(&display)
    , m_windows(&windows)
    , m_own(&own)
    , m_clock(&clock)
{
}

std::vector<WindowSnowGeometry::Surface> WindowTracker::snapshot(uint32_t belowWindow)
{
    if (belowWindow == 0)
        return {};
    X11WindowSnapshot* windows = m_windows;
    const double now = m_clock->monotonicSeconds();
    // With a read at 10.0 seconds, a call at 10.6 may reuse it, and one at 11.0 forces a new one.
    if (m_dirty || now - m_readAt >= maximumAge)
        windows->invalidate();
    windows->current();
    if (windows->reads() == m_seenReads && belowWindow == m_lastBelow)
        return m_last;
    // The age restarts only on a real read. Asking about another window rebuilds the list from the
    // same state without making that state look newer.
    if (windows->reads() != m_seenReads)
        m_readAt = now;
    m_seenReads = windows->reads();
    m_dirty = false;
    m_lastBelow = belowWindow;
    ++m_reads;

    std::vector<RawWindow> raw = rawWindows();
    orderAsStacked(raw);
    // Front to back; only the windows under the given one.
    std::reverse(raw.begin(), raw.end());
    const auto at = std::find_if(raw.begin(), raw.end(), [&](const RawWindow& w) { return w.id == belowWindow; });
    // Drops the given window and all in front of it: 7, 5, 3, 2 under 5 leaves 3, 2. If it is not
    // among the clients, the list stays whole.
    if (at != raw.end())
        raw.erase(raw.begin(), at + 1);

    std::set<uint32_t> overlays;
    for (xcb_window_t id : m_own->ownWindows())
        overlays.insert(id);
    m_last = surfaces(raw, DesktopCoordinates::desktopBottom(), DesktopCoordinates::screenScales(),
                      int32_t(getpid()), overlays);
    return m_last;
}

std::vector<WindowSnowGeometry::Surface> WindowTracker::surfaces(
    const std::vector<RawWindow>& raw, double bottom, const std::vector<DesktopCoordinates::ScreenScale>& screens,
    int32_t ownPid, const std::set<uint32_t>& overlays)
{
    std::vector<WindowSnowGeometry::Surface> out;
    out.reserve(raw.size());
    for (const RawWindow& w : raw) {
        if (!w.bounds || !w.viewable || !w.onCurrentDesktop)
            continue;
        const Rect b = *w.bounds;
        const QRectF qt = DesktopCoordinates::nativeToQt(QRectF(b.minX(), b.minY(), b.width(), b.height()), screens);
        // Flips y down into y up: with the desktop's bottom at 1080, a window at y 100 and 300
        // high has its lower edge at 1080 - 400 = 680.
        const Rect frame(qt.x(), bottom - qt.bottom(), qt.width(), qt.height());
        // A window that reports no process id does not count as ours by process; the overlay ids
        // are checked separately.
        auto surface = WindowSnowGeometry::Surface::make(w.id, frame, w.layer, w.alpha, w.pid && *w.pid == ownPid,
                                                         overlays.contains(w.id), w.pid);
        if (surface) {
            surface->pixels = b;
            out.push_back(*surface);
        }
    }
    return WindowSnowGeometry::classify(std::move(out));
}

// Lowest position first, which snapshot() then reverses. The sort is stable, so windows with equal
// positions, such as those not found in the stack, keep their client order.
void WindowTracker::orderAsStacked(std::vector<RawWindow>& raw)
{
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawWindow& a, const RawWindow& b) { return a.stackPosition < b.stackPosition; });
}

std::vector<WindowTracker::RawWindow> WindowTracker::rawWindows()
{
    X11Display* display = m_display;
    const X11Atoms& atoms = display->atoms();
    const xcb_atom_t dialog = display->atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const X11WindowSnapshot::State& state = m_windows->current();

    // A window manager may wrap a client in a frame window, and then the frame is what is stacked
    // among the root's children. The position is therefore looked up by the holder; an unknown
    // holder gives -1, below all found ones.
    QHash<xcb_window_t, int> stackPositions;
    for (size_t i = 0; i < state.rootChildren.size(); ++i)
        stackPositions.insert(state.rootChildren[i].id, int(i));

    std::vector<RawWindow> out;
    out.reserve(state.clients.size());
    for (const X11WindowSnapshot::Client& client : state.clients) {
        RawWindow w;
        w.id = client.id;
        if (client.holder != XCB_WINDOW_NONE)
            w.stackPosition = stackPositions.value(client.holder, -1);
        w.viewable = client.viewable && !client.hasState(atoms.netWmStateHidden);
        if (client.frame && !client.frame->isEmpty())
            w.bounds = *client.frame;
        // 0xFFFFFFFF is the EWMH value for a window shown on all desktops. If either desktop is
        // unknown, the default stands.
        if (state.currentDesktop && client.desktop)
            w.onCurrentDesktop = *client.desktop == *state.currentDesktop || *client.desktop == 0xFFFFFFFFu;
        // Only the first listed type counts, and a window with none is taken as normal.
        const uint32_t firstType = client.types.empty() ? atoms.netWmWindowTypeNormal : client.types.front();
        if (firstType == atoms.netWmWindowTypeDesktop)
            w.layer = -1;
        else if (firstType != atoms.netWmWindowTypeNormal && firstType != dialog)
            w.layer = 1;
        if (client.hasState(atoms.netWmStateAbove))
            w.layer = std::max(w.layer, 1);
        // Tested last, so it overrides both the type and the above state: a panel raised to 1 ends
        // at -1.
        if (client.hasState(atoms.netWmStateBelow))
            w.layer = -1;
        if (client.opacity)
            w.alpha = *client.opacity;
        w.pid = client.pid;
        out.push_back(w);
    }
    return out;
}
