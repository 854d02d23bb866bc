#pragma once

#include "platform/x11/X11Property.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// Reads many window properties in one round trip: every request is sent by
// add(), and run() then collects the replies in order. Reading a list of a
// hundred windows this way costs about what one property read costs.
class X11PropertyBatch
{
public:
    explicit X11PropertyBatch(xcb_connection_t* connection);
    ~X11PropertyBatch();

    X11PropertyBatch(const X11PropertyBatch&) = delete;
    X11PropertyBatch& operator=(const X11PropertyBatch&) = delete;

    // Sends the request at once; returns the index of its result. maxLongs
    // bounds the length read, in 32-bit units.
    int add(xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_ATOM_ANY,
        uint32_t maxLongs = 4096);

    // Waits for every reply still outstanding. Safe to call more than once.
    void run();

    int size() const { return int(m_results.size()); }
    const X11Property& at(int index) const { return m_results.at(size_t(index)); }

private:
    xcb_connection_t* m_connection;
    std::vector<xcb_get_property_cookie_t> m_cookies;
    std::vector<X11Property> m_results;
    size_t m_collected = 0;
};
