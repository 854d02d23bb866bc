#include "platform/x11/X11Fence.h"

#include "platform/x11/X11Display.h"

#include <QGuiApplication>

#include <xcb/xcbext.h>

#include <cstdlib>

X11Fence::X11Fence(X11Display* display)
    : m_display(display)
{
}

X11Fence::~X11Fence()
{
    // An answer nobody collects would stay in the connection's queue. Once
    // the application is gone, so may be the connection.
    if (m_sequence && qGuiApp)
        xcb_discard_reply(m_connection, *m_sequence);
}

void X11Fence::send()
{
    X11Display* display = m_display;
    if (!display)
        return;
    if (m_sequence)
        xcb_discard_reply(m_connection, *m_sequence);
    m_connection = display->connection();
    // The cheapest request with an answer (what XSync sends).
    m_sequence = xcb_get_input_focus(m_connection).sequence;
    xcb_flush(m_connection);
}

bool X11Fence::passed()
{
    if (!m_sequence)
        return true;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_connection, *m_sequence, &reply, &error))
        return false;
    std::free(reply);
    std::free(error);
    m_sequence.reset();
    return true;
}
