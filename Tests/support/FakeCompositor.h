#pragma once

#include "platform/x11/X11Display.h"
#include "support/ProcessDisplay.h"

#include <xcb/xcb.h>

// Another client taking the compositor selection the way a compositor does:
// owner window, selection, MANAGER announcement. Disconnecting destroys the
// owner window, which is how a compositor that quits looks.
class FakeCompositor
{
public:
    FakeCompositor()
    {
        X11Display* display = processDisplay();
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, display->root(), 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, owner, display->atoms().compositorSelection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = display->root();
        message.type = display->atoms().manager;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = display->atoms().compositorSelection;
        message.data.data32[2] = owner;
        xcb_send_event(m_connection, 0, display->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }
    ~FakeCompositor() { quit(); }
    void quit()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

private:
    xcb_connection_t* m_connection = nullptr;
};
