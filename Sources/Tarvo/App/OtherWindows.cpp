#include "Tarvo/App/OtherWindows.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11PropertyBatch.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kIconicState = 3;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kSourcePager = 2;

std::optional<uint32_t> first32(const X11Property& property)
{
    const std::vector<uint32_t> values = property.values32();
    if (values.empty())
        return std::nullopt;
    return values.front();
}

} // namespace

OtherWindows::OtherWindows(X11Display* display)
    : m_display(display)
{
}

void OtherWindows::minimizeOthers()
{
    X11Display* display = m_display;
    if (!display)
        return;
    xcb_connection_t* c = display->connection();
    const xcb_window_t root = display->root();
    const X11Atoms& atoms = display->atoms();
    const xcb_atom_t typeDialog = display->atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
    const xcb_atom_t changeState = display->atom(QByteArrayLiteral("WM_CHANGE_STATE"));

    QList<uint32_t> ours;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle()) // winId() would make a native window for one that has none
            ours.append(uint32_t(window->winId()));
    }

    X11PropertyBatch rootBatch(c);
    const int currentDesktop =
        rootBatch.add(root, display->atom(QByteArrayLiteral("_NET_CURRENT_DESKTOP")), XCB_ATOM_CARDINAL);
    const int clientList = rootBatch.add(root, atoms.netClientList, XCB_ATOM_WINDOW);
    rootBatch.run();
    const std::optional<uint32_t> desktop = first32(rootBatch.at(currentDesktop));
    const std::vector<uint32_t> clients = rootBatch.at(clientList).values32();

    // Every client's four properties in one round trip.
    enum Column { Pid, Desktop, Types, States, Columns };
    X11PropertyBatch batch(c);
    for (uint32_t window : clients) {
        batch.add(window, atoms.netWmPid, XCB_ATOM_CARDINAL);
        batch.add(window, atoms.netWmDesktop, XCB_ATOM_CARDINAL);
        batch.add(window, atoms.netWmWindowType, XCB_ATOM_ATOM);
        batch.add(window, atoms.netWmState, XCB_ATOM_ATOM);
    }
    batch.run();

    const uint32_t pid = uint32_t(::getpid());
    m_minimized.clear();
    for (size_t i = 0; i < clients.size(); ++i) {
        const uint32_t window = clients[i];
        auto column = [&](Column which) -> const X11Property& { return batch.at(int(i) * Columns + which); };
        if (ours.contains(window) || first32(column(Pid)) == pid)
            continue;
        const std::optional<uint32_t> on = first32(column(Desktop));
        if (desktop && on && *on != *desktop && *on != kAllDesktops)
            continue;
        const std::vector<uint32_t> types = column(Types).values32();
        const bool ordinary =
            types.empty() || types.front() == atoms.netWmWindowTypeNormal || types.front() == typeDialog;
        if (!ordinary || column(States).contains32(atoms.netWmStateHidden))
            continue;
        display->sendToRoot(window, changeState, {kIconicState, 0, 0, 0, 0});
        m_minimized.append(window);
    }
    display->flush();
}

void OtherWindows::restoreMinimized()
{
    X11Display* display = m_display;
    if (!display || m_minimized.isEmpty())
        return;
    xcb_connection_t* c = display->connection();
    const xcb_window_t root = display->root();
    X11PropertyBatch batch(c);
    batch.add(root, display->atoms().netClientList, XCB_ATOM_WINDOW);
    batch.run();
    const std::vector<uint32_t> clients = batch.at(0).values32();
    for (uint32_t window : std::as_const(m_minimized)) {
        if (std::find(clients.begin(), clients.end(), window) != clients.end())
            display->sendToRoot(window, display->atoms().netActiveWindow, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    }
    m_minimized.clear();
    display->flush();
}
