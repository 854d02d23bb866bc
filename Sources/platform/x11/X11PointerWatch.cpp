/*
 * Keeps at most one pointer query in flight and serves the last answer received, so frequent
 * callers do not wait. After a gap longer than pauseSeconds, current() drops the outstanding query
 * and asks afresh through X11Pointer::query().
 */
#include "platform/x11/X11PointerWatch.h"

#include "core/Clock.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Reply.h"

#include <QGuiApplication>

#include <xcb/xcbext.h>

X11PointerWatch::X11PointerWatch(X11Display* display, const Clock& clock)
    : m_display(display)
    , m_clock(clock)
{
}

X11PointerWatch::~X11PointerWatch()
{
    // Once the application is gone, so may be the connection.
    if (m_asked && qGuiApp)
        xcb_discard_reply(m_connection, *m_asked);
}

std::optional<X11PointerState> X11PointerWatch::current()
{
    X11Display* display = m_display;
    if (!display)
        return std::nullopt;
    m_connection = display->connection();
    const double now = m_clock.monotonicSeconds();
    const bool paused = !m_lastCall || now - *m_lastCall > pauseSeconds;
    m_lastCall = now;
    if (paused) {
        if (m_asked)
            xcb_discard_reply(m_connection, *m_asked);
        m_asked.reset();
        m_answer = X11Pointer::query(display);
        return m_answer;
    }
    if (m_asked) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // True for a failed request as well, with a null reply and the error set; the stored
        // answer then becomes empty.
        if (xcb_poll_for_reply(m_connection, *m_asked, &reply, &error)) {
            const X11Reply<xcb_query_pointer_reply_t> answer{static_cast<xcb_query_pointer_reply_t*>(reply)};
            const X11Reply<xcb_generic_error_t> failed{error};
            m_answer = answer ? X11Pointer::fromReply(*answer) : std::nullopt;
            m_asked.reset();
        }
    }
    if (!m_asked) {
        m_asked = xcb_query_pointer(m_connection, display->root()).sequence;
        // Polling does not send buffered requests, so without this the question could stay unsent.
        xcb_flush(m_connection);
    }
    return m_answer;
}
