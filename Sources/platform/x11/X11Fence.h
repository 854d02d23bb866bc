#pragma once

#include <xcb/xcb.h>

#include <optional>

class X11Display;

// A mark in the stream of requests to the X server. The server carries out
// one client's requests in order, so once it has answered the mark it has
// finished every request sent before it: a ShmPutImage has read its shared
// memory, which may then be written again. Unlike a round trip (XSync),
// asking whether the answer has come never waits.
class X11Fence
{
public:
    // Marks the requests on `display`'s connection; none (off X11): every
    // mark counts as passed at once.
    explicit X11Fence(X11Display* display);
    ~X11Fence();
    X11Fence(const X11Fence&) = delete;
    X11Fence& operator=(const X11Fence&) = delete;

    // Sets the mark after everything sent so far (and sends it). Does
    // nothing off X11.
    void send();
    // True once the server has answered the last mark, or when none is
    // outstanding. Reads what has arrived; never waits.
    bool passed();

private:
    X11Display* m_display;
    xcb_connection_t* m_connection = nullptr;
    std::optional<unsigned int> m_sequence;
};
