#pragma once

// What the X server says about our windows, for tests that wait for the
// window manager and the compositor to act: the stacking order of the root's
// children, and a round trip that makes sure the server has carried out
// every request this process sent before it (input shapes, restacks, maps).
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Stacking.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace ServerStacking {

// Whether the windows stack bottom to top in the given order, each by the
// root child that holds it (a frame of the window manager's, or itself).
inline bool inOrder(std::initializer_list<QWindow*> bottomToTop)
{
    const X11Services* x11 = processServices();
    X11Stacking* stacking = x11 ? x11->stacking : nullptr;
    if (!stacking)
        return false;
    const std::vector<xcb_window_t> children = stacking->rootStacking();
    int previous = -1;
    for (QWindow* window : bottomToTop) {
        const xcb_window_t holder = stacking->topLevelAncestor(X11Display::windowId(window));
        const auto it = std::find(children.begin(), children.end(), holder);
        if (it == children.end())
            return false;
        const int at = int(it - children.begin());
        if (at <= previous)
            return false;
        previous = at;
    }
    return true;
}

inline bool below(QWindow* lower, QWindow* upper)
{
    return inOrder({lower, upper});
}

// One round trip on the connection Qt and Tarvo share.
inline void sync()
{
    if (X11Display* display = processDisplay()) {
        xcb_connection_t* c = display->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// Waits until the window manager has handled everything the server told it
// before this call (maps, restacks, focus): asks it for the frame extents of
// a fresh window, which it answers after the earlier events. For tests that
// check something did not happen.
inline bool windowManagerCaughtUp()
{
    X11Display* display = processDisplay();
    if (!display)
        return false;
    xcb_connection_t* c = display->connection();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = display->atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, display->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    display->flush();
    const bool answered = QTest::qWaitFor(
        [&] {
            X11PropertyBatch batch(c);
            const int extents = batch.add(window, display->atoms().netFrameExtents);
            batch.run();
            return batch.at(extents).values32().size() == 4;
        },
        generousWaitMs);
    xcb_destroy_window(c, window);
    display->flush();
    return answered;
}

// Lets Qt handle every event the server sent before now (the pointer
// entering and moving over a window), so that a press from outside comes
// after them in Qt's eyes too.
inline void handleEventsSoFar()
{
    sync();
    QCoreApplication::processEvents();
}

} // namespace ServerStacking
