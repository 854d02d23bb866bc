#pragma once

#include <QPoint>
#include <QPointF>

#include <xcb/xproto.h>

#include <optional>

class X11Display;

// Where the pointer is and which buttons are down, asked of the X server
// directly, so it works while the pointer is over other applications'
// windows (our overlays let every click through and see no motion).
struct X11PointerState
{
    QPoint rootPixels;   // X11 device pixels from the root's top-left
    QPointF position;    // the same in y-up points
    bool leftButton = false;
    bool middleButton = false;
    bool rightButton = false;
};

class X11Pointer
{
public:
    // Empty off X11, or when the pointer is on another screen of the server.
    // Waits for the server's answer (a round trip); code that asks many
    // times a second uses an X11PointerWatch.
    static std::optional<X11PointerState> query(X11Display* display);
    // The state in an answer to QueryPointer.
    static std::optional<X11PointerState> fromReply(const xcb_query_pointer_reply_t& reply);
};
