#pragma once

#include "core/Rect.h"

#include <QObject>
#include <QSet>

#include <xcb/xcb.h>

class X11Display;

#include <cstdint>
#include <optional>
#include <vector>

// The windows of the desktop as the window manager lists them, read in one
// pipelined pass (a few round trips in all, however many windows there are)
// and shared by everything that looks at them: the snow world, the occlusion
// rule, the dock finder and the stacking of our own surfaces.
//
// The pass runs only when asked for after the X server reported a change
// that matters: the root's client list or workspace, a map, unmap, move,
// resize or restack of a managed window, or a change of one of the
// properties read here. Our own override-redirect surfaces moving about
// only mark the root's stacking stale, which is cheap to read again.
class X11WindowSnapshot final : public QObject
{
    Q_OBJECT

public:
    struct Client
    {
        xcb_window_t id = XCB_WINDOW_NONE;
        // The root's child holding the client: the window manager's frame,
        // or the client itself when it was not reparented. None when gone.
        xcb_window_t holder = XCB_WINDOW_NONE;
        // Root pixels, y down; unset when the window could not be read.
        std::optional<Rect> client;
        // Without client-side shadow margins.
        std::optional<Rect> visible;
        // With the window manager's decorations.
        std::optional<Rect> frame;
        bool viewable = false;
        std::vector<uint32_t> types;
        std::vector<uint32_t> states;
        std::optional<uint32_t> desktop;
        std::optional<int32_t> pid;
        // _NET_WM_WINDOW_OPACITY as a fraction, when set.
        std::optional<double> opacity;
        // _NET_WM_STRUT_PARTIAL (12 values), else _NET_WM_STRUT (4), else empty.
        std::vector<uint32_t> strut;

        bool hasType(xcb_atom_t type) const;
        bool hasState(xcb_atom_t state) const;
    };

    struct RootChild
    {
        xcb_window_t id = XCB_WINDOW_NONE;
        bool viewable = false;
        bool overrideRedirect = false;
    };

    struct State
    {
        // The clients of _NET_CLIENT_LIST_STACKING (_NET_CLIENT_LIST where
        // the window manager keeps no stacking list), bottom to top as the
        // server stacks their frames: a manager's list may be only the order
        // of mapping.
        std::vector<Client> clients;
        // The root's children, bottom to top.
        std::vector<RootChild> rootChildren;
        // Root children holding a dock-type window (a panel or bar) that the
        // window manager keeps out of its client lists, as i3 does its bar:
        // the dock window itself or its frame.
        std::vector<xcb_window_t> unlistedDocks;
        std::optional<uint32_t> currentDesktop;
    };

    explicit X11WindowSnapshot(X11Display& display, QObject* parent = nullptr);
    ~X11WindowSnapshot() override;

    // The windows as they are now: read again when something changed since
    // the last read, else the last read.
    const State& current();
    // Forces the next current() to read everything, or only the root's
    // stacking (after we restacked or mapped windows ourselves).
    void invalidate();
    void invalidateStacking();

    // Passes that read the client list (for tests and measurements).
    quint64 reads() const { return m_reads; }

Q_SIGNALS:
    // The client list read last is out of date; emitted once until the next
    // read.
    void changed();

private:
    void markClientsStale();
    void readStacking();
    void readClients();
    void selectClientEvents();
    void readUnlistedDocks();
    void onPropertyChanged(xcb_window_t window, xcb_atom_t atom);
    void onStructureChanged(xcb_window_t window, bool overrideRedirect);
    void onWindowGone(xcb_window_t window);

    X11Display* m_display;
    State m_state;
    bool m_clientsStale = true;
    bool m_stackingStale = true;
    bool m_docksStale = true;
    quint64 m_reads = 0;
    QSet<xcb_window_t> m_clientIds;
    QSet<xcb_window_t> m_ignoredChildren;
    // The root's children holding the clients of the last read.
    QSet<xcb_window_t> m_holders;
    QSet<xcb_window_t> m_selected;
    QSet<xcb_atom_t> m_clientAtoms;
    QSet<xcb_atom_t> m_rootAtoms;
};
