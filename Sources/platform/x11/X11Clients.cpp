/*
 * Answers questions about the window manager's clients by reading properties in batches, and asks
 * it to minimise or activate a window through client messages to the root. The search for windows
 * in sight first reads the current workspace and the client list from the root, then a fixed group
 * of properties per client, and filters on the results. No client data is kept between calls, so
 * each answer reflects the moment of the call.
 */
#include "platform/x11/X11Clients.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11PropertyBatch.h"

#include <optional>

namespace {

constexpr uint32_t kIconicState = 3;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kSourcePager = 2;

// Gives the first 32-bit value, or nullopt when there is none, so callers can tell an absent
// property from a stored 0 (workspace 0 is a real one).
std::optional<uint32_t> first32(const X11Property& property)
{
    const std::vector<uint32_t> values = property.values32();
    if (values.empty())
        return std::nullopt;
    return values.front();
}

} // namespace

X11Clients::X11Clients(X11Display& display)
    : m_display(display)
{
}

std::vector<uint32_t> X11Clients::othersInSight(const QList<uint32_t>& except, uint32_t pid)
{
    const xcb_window_t root = m_display.root();
    const X11Atoms& atoms = m_display.atoms();
    // Looked up by name because X11Atoms has no field for it; only the first lookup costs a round
    // trip.
    const xcb_atom_t typeDialog = m_display.atom(QByteArrayLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));

    X11PropertyBatch rootBatch(m_display.connection());
    const int currentDesktop =
        rootBatch.add(root, m_display.atom(QByteArrayLiteral("_NET_CURRENT_DESKTOP")), XCB_ATOM_CARDINAL);
    const int clients = rootBatch.add(root, atoms.netClientList, XCB_ATOM_WINDOW);
    rootBatch.run();
    const std::optional<uint32_t> desktop = first32(rootBatch.at(currentDesktop));
    const std::vector<uint32_t> windows = rootBatch.at(clients).values32();

    // Every client's four properties in one round trip.
    enum Column { Pid, Desktop, Types, States, Columns };
    X11PropertyBatch batch(m_display.connection());
    for (uint32_t window : windows) {
        batch.add(window, atoms.netWmPid, XCB_ATOM_CARDINAL);
        batch.add(window, atoms.netWmDesktop, XCB_ATOM_CARDINAL);
        batch.add(window, atoms.netWmWindowType, XCB_ATOM_ATOM);
        batch.add(window, atoms.netWmState, XCB_ATOM_ATOM);
    }
    batch.run();

    std::vector<uint32_t> found;
    for (size_t i = 0; i < windows.size(); ++i) {
        const uint32_t window = windows[i];
        // Results are addressed by the order of the add() calls, so the enum must list the columns
        // in that same order. The States of the third window (i = 2) are at 2 * 4 + 3 = 11.
        auto column = [&](Column which) -> const X11Property& { return batch.at(int(i) * Columns + which); };
        // A window without a process id compares unequal to any pid, so it stays in the running.
        if (except.contains(window) || first32(column(Pid)) == pid)
            continue;
        const std::optional<uint32_t> on = first32(column(Desktop));
        // The workspace rules a window out only when both numbers are known; 0xFFFFFFFF marks a
        // window shown on all workspaces.
        if (desktop && on && *on != *desktop && *on != kAllDesktops)
            continue;
        const std::vector<uint32_t> types = column(Types).values32();
        // Only the first type listed counts, and a window that names no type passes as ordinary.
        const bool ordinary =
            types.empty() || types.front() == atoms.netWmWindowTypeNormal || types.front() == typeDialog;
        if (!ordinary || column(States).contains32(atoms.netWmStateHidden))
            continue;
        found.push_back(window);
    }
    return found;
}

std::vector<uint32_t> X11Clients::clientList()
{
    return m_display.property(m_display.root(), m_display.atoms().netClientList, XCB_ATOM_WINDOW).values32();
}

void X11Clients::minimize(uint32_t window)
{
    m_display.sendToRoot(window, m_display.atom(QByteArrayLiteral("WM_CHANGE_STATE")), {kIconicState, 0, 0, 0, 0});
}

void X11Clients::activate(uint32_t window)
{
    m_display.sendToRoot(window, m_display.atoms().netActiveWindow, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}
