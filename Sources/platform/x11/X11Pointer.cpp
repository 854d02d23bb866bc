/*
 * Asks the X server for the pointer and turns the reply into an X11PointerState; query() waits for
 * the answer, while fromReply() only decodes, so X11PointerWatch can use it on replies it polled
 * for.
 */
#include "platform/x11/X11Pointer.h"

#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Reply.h"


std::optional<X11PointerState> X11Pointer::query(X11Display* display)
{
    if (!display)
        return std::nullopt;
    xcb_connection_t* connection = display->connection();
    const X11Reply<xcb_query_pointer_reply_t> reply{
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, display->root()), nullptr)};
    if (!reply)
        return std::nullopt;
    return fromReply(*reply);
}

std::optional<X11PointerState> X11Pointer::fromReply(const xcb_query_pointer_reply_t& reply)
{
    std::optional<X11PointerState> state;
    // Otherwise the coordinates are relative to another screen's root, so the state stays empty.
    if (reply.same_screen) {
        state.emplace();
        state->rootPixels = QPoint(reply.root_x, reply.root_y);
        state->position = DesktopCoordinates::fromNative(state->rootPixels);
        state->leftButton = reply.mask & XCB_KEY_BUT_MASK_BUTTON_1;
        state->middleButton = reply.mask & XCB_KEY_BUT_MASK_BUTTON_2;
        state->rightButton = reply.mask & XCB_KEY_BUT_MASK_BUTTON_3;
    }
    return state;
}
