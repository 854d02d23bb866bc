/*
 * Opens a short-lived xcb connection to the named display and closes it again, keeping only
 * whether that worked.
 */
#include "platform/x11/X11DisplayCheck.h"

#include <QFile>

#include <xcb/xcb.h>

bool X11DisplayCheck::reachable(const QString& name, QString* reason)
{
    const QByteArray display = name.isEmpty() ? qgetenv("DISPLAY") : QFile::encodeName(name);
    if (display.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("no display is set (DISPLAY is empty)");
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    // xcb_connect() returns an object even when it fails, so it is released either way, after its
    // error was read.
    xcb_disconnect(connection);
    if (error && reason)
        *reason = QStringLiteral("the X display '%1' cannot be opened").arg(QString::fromLocal8Bit(display));
    return error == 0;
}
