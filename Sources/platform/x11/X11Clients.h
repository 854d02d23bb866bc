#pragma once

#include <QList>

#include <cstdint>
#include <vector>

class X11Display;

// The window manager's clients (_NET_CLIENT_LIST) and what "Hide Others" asks
// of it: which other windows are in sight, minimising one (WM_CHANGE_STATE)
// and bringing one back (_NET_ACTIVE_WINDOW, as a pager).
class X11Clients
{
public:
    explicit X11Clients(X11Display& display);

    // The ordinary windows (normal or dialog) on the current workspace that
    // are not hidden, neither in `except` nor of process `pid`; every
    // client's properties are read in one round trip.
    std::vector<uint32_t> othersInSight(const QList<uint32_t>& except, uint32_t pid);
    // The window manager's client list now (one round trip).
    std::vector<uint32_t> clientList();
    // Requests, sent on the display's next flush().
    void minimize(uint32_t window);
    void activate(uint32_t window);

private:
    X11Display& m_display;
};
