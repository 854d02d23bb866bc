/*
 * Sends property requests as they are added and collects the replies later in the same order, so
 * many reads share one wait. m_cookies and m_results grow in step, and m_collected counts the
 * cookies already used up, so run() can continue after further add() calls and the destructor
 * discards just the rest.
 */
#include "platform/x11/X11PropertyBatch.h"

#include "platform/x11/X11Reply.h"
#include "core/LogCategories.h"

X11PropertyBatch::X11PropertyBatch(xcb_connection_t* connection)
    : m_connection(connection)
{
}

X11PropertyBatch::~X11PropertyBatch()
{
    // Replies nobody asked for must still be taken off the connection.
    for (size_t i = m_collected; i < m_cookies.size(); ++i)
        xcb_discard_reply(m_connection, m_cookies[i].sequence);
}

int X11PropertyBatch::add(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t maxLongs)
{
    m_cookies.push_back(xcb_get_property(m_connection, 0, window, property, type, 0, maxLongs));
    m_results.emplace_back();
    return int(m_results.size()) - 1;
}

void X11PropertyBatch::run()
{
    for (; m_collected < m_cookies.size(); ++m_collected) {
        xcb_generic_error_t* error = nullptr;
        const X11Reply<xcb_get_property_reply_t> reply{
            xcb_get_property_reply(m_connection, m_cookies[m_collected], &error)};
        const X11Reply<xcb_generic_error_t> ownedError{error};
        // A window that has gone in the meantime is everyday business.
        if (error && error->error_code != XCB_WINDOW)
            qCWarning(lcX11) << "Reading an X11 property failed with error" << error->error_code;
        // The result keeps its defaults and reads as !exists.
        if (!reply)
            continue;
        X11Property& result = m_results[m_collected];
        // A property of another type than the one asked for comes back with its real type and no
        // value, so it exists with empty data.
        if (reply->type != XCB_ATOM_NONE) {
            result.exists = true;
            result.type = reply->type;
            result.format = reply->format;
            const int length = xcb_get_property_value_length(reply.get());
            result.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        }
    }
}
