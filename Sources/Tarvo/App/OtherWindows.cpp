#include "Tarvo/App/OtherWindows.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kIconicState = 3;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kSourcePager = 2;

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<uint32_t> values;
    if (reply) {
        if (reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return values;
}

std::optional<uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const std::vector<uint32_t> values = cardinals(c, window, property, type);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

OtherWindows& OtherWindows::shared()
{
    static OtherWindows windows;
    return windows;
}

void OtherWindows::minimizeOthers()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t currentDesktop = atom(c, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t wmDesktop = atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t wmType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t typeNormal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t typeDialog = atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_atom_t wmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t stateHidden = atom(c, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t changeState = atom(c, "WM_CHANGE_STATE");

    QList<uint32_t> ours;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle()) // winId() would make a native window for one that has none
            ours.append(uint32_t(window->winId()));
    }

    const std::optional<uint32_t> desktop = cardinal(c, root, currentDesktop, XCB_ATOM_CARDINAL);
    const uint32_t pid = uint32_t(::getpid());
    m_minimized.clear();
    for (uint32_t window : cardinals(c, root, clientList, XCB_ATOM_WINDOW)) {
        if (ours.contains(window) || cardinal(c, window, wmPid, XCB_ATOM_CARDINAL) == pid)
            continue;
        const std::optional<uint32_t> on = cardinal(c, window, wmDesktop, XCB_ATOM_CARDINAL);
        if (desktop && on && *on != *desktop && *on != kAllDesktops)
            continue;
        const std::vector<uint32_t> types = cardinals(c, window, wmType, XCB_ATOM_ATOM);
        const bool ordinary = types.empty() || types.front() == typeNormal || types.front() == typeDialog;
        if (!ordinary)
            continue;
        const std::vector<uint32_t> states = cardinals(c, window, wmState, XCB_ATOM_ATOM);
        if (std::find(states.begin(), states.end(), stateHidden) != states.end())
            continue;
        sendToRoot(c, root, window, changeState, kIconicState, 0);
        m_minimized.append(window);
    }
    xcb_flush(c);
}

void OtherWindows::restoreMinimized()
{
    xcb_connection_t* c = connection();
    if (!c || m_minimized.isEmpty())
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const std::vector<uint32_t> clients = cardinals(c, root, clientList, XCB_ATOM_WINDOW);
    for (uint32_t window : std::as_const(m_minimized)) {
        if (std::find(clients.begin(), clients.end(), window) != clients.end())
            sendToRoot(c, root, window, activeWindow, kSourcePager, XCB_CURRENT_TIME);
    }
    m_minimized.clear();
    xcb_flush(c);
}
