/*
 * Resolves a fixed table of X11 atom names into the fields of one struct. Each table row pairs a
 * name with a pointer to the field it fills. One pass over the table sends the requests and a
 * second collects the replies in the same order, so the row index ties name, cookie and field
 * together. A row whose reply fails is logged and its field stays XCB_ATOM_NONE.
 */
#include "platform/x11/X11Atoms.h"

#include "platform/x11/X11Reply.h"
#include "core/LogCategories.h"

#include <QByteArray>

#include <cstring>
#include <utility>
#include <vector>

X11Atoms X11Atoms::intern(xcb_connection_t* connection, int screenNumber)
{
    X11Atoms atoms;
    // The selection name ends in the screen number: screen 0 gives "_NET_WM_CM_S0". The array must
    // outlive the table below, which keeps only a pointer to its characters.
    const QByteArray compositor = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const std::vector<std::pair<const char*, xcb_atom_t*>> wanted = {
        {"UTF8_STRING", &atoms.utf8String},
        {"MANAGER", &atoms.manager},
        {"WM_STATE", &atoms.wmState},
        {"_NET_SUPPORTED", &atoms.netSupported},
        {"_NET_SUPPORTING_WM_CHECK", &atoms.netSupportingWmCheck},
        {"_NET_CLIENT_LIST", &atoms.netClientList},
        {"_NET_CLIENT_LIST_STACKING", &atoms.netClientListStacking},
        {"_NET_ACTIVE_WINDOW", &atoms.netActiveWindow},
        {"_NET_RESTACK_WINDOW", &atoms.netRestackWindow},
        {"_NET_FRAME_EXTENTS", &atoms.netFrameExtents},
        {"_GTK_FRAME_EXTENTS", &atoms.gtkFrameExtents},
        {"_NET_WM_NAME", &atoms.netWmName},
        {"_NET_WM_PID", &atoms.netWmPid},
        {"_NET_WM_DESKTOP", &atoms.netWmDesktop},
        {"_NET_WM_WINDOW_TYPE", &atoms.netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &atoms.netWmWindowTypeDesktop},
        {"_NET_WM_WINDOW_TYPE_DOCK", &atoms.netWmWindowTypeDock},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &atoms.netWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_UTILITY", &atoms.netWmWindowTypeUtility},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &atoms.netWmWindowTypeNotification},
        {"_NET_WM_STATE", &atoms.netWmState},
        {"_NET_WM_STATE_STICKY", &atoms.netWmStateSticky},
        {"_NET_WM_STATE_SKIP_TASKBAR", &atoms.netWmStateSkipTaskbar},
        {"_NET_WM_STATE_SKIP_PAGER", &atoms.netWmStateSkipPager},
        {"_KDE_NET_WM_STATE_SKIP_SWITCHER", &atoms.kdeNetWmStateSkipSwitcher},
        {"_NET_WM_STATE_ABOVE", &atoms.netWmStateAbove},
        {"_NET_WM_STATE_BELOW", &atoms.netWmStateBelow},
        {"_NET_WM_STATE_HIDDEN", &atoms.netWmStateHidden},
        {"_NET_WM_STATE_FULLSCREEN", &atoms.netWmStateFullscreen},
        {compositor.constData(), &atoms.compositorSelection},
    };

    // Sending only queues a request; waiting for a reply blocks. Merging the two loops would cost
    // a round trip per atom.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(wanted.size());
    // The 0 (only_if_exists) has the server create unknown names, so a valid atom does not show
    // that the window manager supports it.
    for (const auto& [name, slot] : wanted)
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (const X11Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookies[i], nullptr)})
            *wanted[i].second = reply->atom;
        else
            qCWarning(lcX11) << "Cannot intern the X11 atom" << wanted[i].first;
    }
    return atoms;
}
