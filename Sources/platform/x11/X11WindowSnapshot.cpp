#include "platform/x11/X11WindowSnapshot.h"

#include "core/WindowFrame.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Reply.h"

#include <xcb/shape.h>

#include <QGuiApplication>
#include <QHash>
#include <QWindow>

#include <algorithm>

namespace {

// The window manager nests its frames a few windows deep at most: the climb
// from a client to the root's child holding it takes this many rounds of
// tree queries at most.
constexpr int kFrameClimbRounds = 6;
// Of compiz's decoration property, the part that tells its extents.
constexpr uint32_t kDecorationValues = 20;

} // namespace

bool X11WindowSnapshot::Client::hasType(xcb_atom_t type) const
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool X11WindowSnapshot::Client::hasState(xcb_atom_t state) const
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

X11WindowSnapshot::X11WindowSnapshot(X11Display& display, QObject* parent)
    : QObject(parent)
    , m_display(&display)
{
    const X11Atoms& atoms = display.atoms();
    m_rootAtoms = {atoms.netClientListStacking, atoms.netClientList, atoms.netActiveWindow,
        display.atom("_NET_CURRENT_DESKTOP")};
    m_clientAtoms = {atoms.netFrameExtents, atoms.gtkFrameExtents, atoms.netWmDesktop, atoms.netWmState,
        atoms.netWmPid, atoms.netWmWindowType, display.atom("_NET_WM_WINDOW_OPACITY"),
        display.atom("_COMPIZ_WINDOW_DECOR"), display.atom("_NET_WM_STRUT_PARTIAL"), display.atom("_NET_WM_STRUT")};

    // The display listens to the root's properties and to the structure of
    // all its children; the clients' own events are selected after each read.
    connect(m_display, &X11Display::rootPropertyChanged, this,
        [this](quint32 atom) { onPropertyChanged(m_display->root(), atom); });
    connect(m_display, &X11Display::windowPropertyChanged, this, &X11WindowSnapshot::onPropertyChanged);
    connect(m_display, &X11Display::windowConfigured, this,
        [this](quint32 window, bool overrideRedirect) { onStructureChanged(window, overrideRedirect); });
    connect(m_display, &X11Display::windowMapped, this, [this](quint32 window, bool overrideRedirect) {
        // A window the manager leaves alone may hold a bar.
        m_docksStale = true;
        onStructureChanged(window, overrideRedirect);
    });
    connect(m_display, &X11Display::windowUnmapped, this, &X11WindowSnapshot::onWindowGone);
    connect(m_display, &X11Display::windowDestroyed, this, &X11WindowSnapshot::onWindowGone);
    connect(m_display, &X11Display::windowReparented, this,
        [this](quint32 window) { onStructureChanged(window, false); });
    connect(m_display, &X11Display::windowCirculated, this,
        [this](quint32 window) { onStructureChanged(window, false); });
}

X11WindowSnapshot::~X11WindowSnapshot() = default;

const X11WindowSnapshot::State& X11WindowSnapshot::current()
{
    if (m_stackingStale || m_clientsStale)
        readStacking();
    if (m_clientsStale)
        readClients();
    if (m_docksStale)
        readUnlistedDocks();
    return m_state;
}

void X11WindowSnapshot::invalidate()
{
    m_stackingStale = true;
    m_docksStale = true;
    markClientsStale();
}

void X11WindowSnapshot::invalidateStacking()
{
    m_stackingStale = true;
}

void X11WindowSnapshot::markClientsStale()
{
    if (m_clientsStale)
        return;
    m_clientsStale = true;
    Q_EMIT changed();
}

void X11WindowSnapshot::readStacking()
{
    m_stackingStale = false;
    X11Display* display = m_display;
    xcb_connection_t* c = display->connection();
    X11Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, display->root()), nullptr)};
    std::vector<RootChild> children;
    if (tree) {
        const xcb_window_t* ids = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        cookies.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            cookies.push_back(xcb_get_window_attributes(c, ids[i]));
        for (int i = 0; i < count; ++i) {
            RootChild child;
            child.id = ids[i];
            if (X11Reply<xcb_get_window_attributes_reply_t> attributes{
                    xcb_get_window_attributes_reply(c, cookies[size_t(i)], nullptr)}) {
                child.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                child.overrideRedirect = attributes->override_redirect;
            }
            children.push_back(child);
        }
    }
    m_ignoredChildren.clear();
    for (const RootChild& child : children) {
        if (child.overrideRedirect && !m_holders.contains(child.id))
            m_ignoredChildren.insert(child.id);
    }
    m_state.rootChildren = std::move(children);
}

void X11WindowSnapshot::readClients()
{
    m_clientsStale = false;
    ++m_reads;
    X11Display* display = m_display;
    xcb_connection_t* c = display->connection();
    const X11Atoms& atoms = display->atoms();
    const xcb_window_t root = display->root();

    X11PropertyBatch rootBatch(c);
    const int stackingIndex = rootBatch.add(root, atoms.netClientListStacking, XCB_ATOM_WINDOW);
    const int listIndex = rootBatch.add(root, atoms.netClientList, XCB_ATOM_WINDOW);
    const int desktopIndex = rootBatch.add(root, display->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const int activeIndex = rootBatch.add(root, atoms.netActiveWindow, XCB_ATOM_WINDOW, 1);
    rootBatch.run();
    // A manager that keeps no stacking list still lists its clients.
    const X11Property& stacking = rootBatch.at(stackingIndex);
    std::vector<uint32_t> ids = (stacking.exists ? stacking : rootBatch.at(listIndex)).values32();
    // i3 leaves a window that asked to be full-screen before its map out of
    // both lists until something else changes, though it has the focus and
    // the screen: the active window counts as the topmost client then.
    const std::vector<uint32_t> active = rootBatch.at(activeIndex).values32();
    if (active.size() == 1 && active.front() != XCB_WINDOW_NONE && active.front() != root
        && std::find(ids.begin(), ids.end(), active.front()) == ids.end())
        ids.push_back(active.front());
    const X11Property& desktop = rootBatch.at(desktopIndex);
    m_state.currentDesktop = desktop.exists && desktop.values32().size() == 1
        ? std::optional<uint32_t>(desktop.value32()) : std::nullopt;

    // Every request for every window goes out before the first reply is read.
    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_query_tree_cookie_t tree;
        int frameExtents, gtkExtents, decoration, desktop, state, opacity, pid, type, strutPartial, strut;
    };
    std::vector<Pending> pending;
    pending.reserve(ids.size());
    X11PropertyBatch batch(c);
    for (uint32_t id : ids) {
        Pending p;
        p.attributes = xcb_get_window_attributes(c, id);
        p.geometry = xcb_get_geometry(c, id);
        p.origin = xcb_translate_coordinates(c, id, root, 0, 0);
        p.tree = xcb_query_tree(c, id);
        p.frameExtents = batch.add(id, atoms.netFrameExtents, XCB_ATOM_CARDINAL, 4);
        p.gtkExtents = batch.add(id, atoms.gtkFrameExtents, XCB_ATOM_CARDINAL, 4);
        p.decoration = batch.add(id, display->atom("_COMPIZ_WINDOW_DECOR"), XCB_ATOM_INTEGER, kDecorationValues);
        p.desktop = batch.add(id, atoms.netWmDesktop, XCB_ATOM_CARDINAL, 1);
        p.state = batch.add(id, atoms.netWmState, XCB_ATOM_ATOM, 32);
        p.opacity = batch.add(id, display->atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 1);
        p.pid = batch.add(id, atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
        p.type = batch.add(id, atoms.netWmWindowType, XCB_ATOM_ATOM, 32);
        p.strutPartial = batch.add(id, display->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 12);
        p.strut = batch.add(id, display->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 4);
        pending.push_back(p);
    }
    batch.run();

    QSet<xcb_window_t> children;
    for (const RootChild& child : m_state.rootChildren)
        children.insert(child.id);

    std::vector<Client> clients;
    clients.reserve(ids.size());
    // The next window up from each client on the way to the root.
    std::vector<xcb_window_t> parents(ids.size(), XCB_WINDOW_NONE);
    for (size_t i = 0; i < ids.size(); ++i) {
        const Pending& p = pending[i];
        Client w;
        w.id = ids[i];
        X11Reply<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(c, p.attributes, nullptr)};
        X11Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, p.geometry, nullptr)};
        X11Reply<xcb_translate_coordinates_reply_t> origin{xcb_translate_coordinates_reply(c, p.origin, nullptr)};
        X11Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, p.tree, nullptr)};
        w.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (geometry && origin && geometry->width > 0 && geometry->height > 0)
            w.client = Rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        if (tree) {
            if (tree->parent == root)
                w.holder = w.id;
            else if (children.contains(tree->parent))
                w.holder = tree->parent;
            else
                parents[i] = tree->parent;
        }
        w.types = batch.at(p.type).values32();
        w.states = batch.at(p.state).values32();
        const std::vector<uint32_t> onDesktop = batch.at(p.desktop).values32();
        if (onDesktop.size() == 1)
            w.desktop = onDesktop.front();
        const std::vector<uint32_t> pid = batch.at(p.pid).values32();
        if (pid.size() == 1 && pid.front() <= uint32_t(INT32_MAX))
            w.pid = int32_t(pid.front());
        const std::vector<uint32_t> opacity = batch.at(p.opacity).values32();
        if (opacity.size() == 1)
            w.opacity = double(opacity.front()) / double(0xFFFFFFFFu);
        w.strut = batch.at(p.strutPartial).values32();
        if (w.strut.size() != 12)
            w.strut = batch.at(p.strut).values32();
        if (w.strut.size() != 12 && w.strut.size() != 4)
            w.strut.clear();
        clients.push_back(std::move(w));
    }

    // Frames nested deeper than one window: climb until the root's child.
    for (int depth = 0; depth < kFrameClimbRounds; ++depth) {
        std::vector<std::pair<size_t, xcb_query_tree_cookie_t>> climbing;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (parents[i] != XCB_WINDOW_NONE)
                climbing.emplace_back(i, xcb_query_tree(c, parents[i]));
        }
        if (climbing.empty())
            break;
        for (auto& [i, cookie] : climbing) {
            X11Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, cookie, nullptr)};
            if (!tree || tree->parent == XCB_WINDOW_NONE) {
                parents[i] = XCB_WINDOW_NONE;
            } else if (tree->parent == root || children.contains(tree->parent)) {
                clients[i].holder = tree->parent == root ? parents[i] : tree->parent;
                parents[i] = XCB_WINDOW_NONE;
            } else {
                parents[i] = tree->parent;
            }
        }
    }

    // The holders' geometry, for frames the window manager gives no extents,
    // and their shape, for frames drawn smaller than their extents.
    struct Holder
    {
        size_t client;
        xcb_get_geometry_cookie_t geometry;
        xcb_shape_query_extents_cookie_t shape;
    };
    std::vector<Holder> holders;
    for (size_t i = 0; i < clients.size(); ++i) {
        const xcb_window_t holder = clients[i].holder;
        if (holder != XCB_WINDOW_NONE && holder != clients[i].id && clients[i].client)
            holders.push_back({i, xcb_get_geometry(c, holder), xcb_shape_query_extents(c, holder)});
    }
    std::vector<std::optional<Rect>> topLevel(clients.size());
    std::vector<std::optional<Rect>> topLevelShape(clients.size());
    for (const Holder& holder : holders) {
        X11Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, holder.geometry, nullptr)};
        X11Reply<xcb_shape_query_extents_reply_t> shape{xcb_shape_query_extents_reply(c, holder.shape, nullptr)};
        if (!geometry)
            continue;
        const double border = 2.0 * geometry->border_width;
        topLevel[holder.client] = Rect(geometry->x, geometry->y, geometry->width + border, geometry->height + border);
        // The bounding shape counts from the window's inside corner.
        if (shape && shape->bounding_shaped) {
            const double x = geometry->x + geometry->border_width + shape->bounding_shape_extents_x;
            const double y = geometry->y + geometry->border_width + shape->bounding_shape_extents_y;
            topLevelShape[holder.client] =
                Rect(x, y, shape->bounding_shape_extents_width, shape->bounding_shape_extents_height);
        }
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        Client& w = clients[i];
        if (!w.client)
            continue;
        std::vector<int32_t> decoration;
        for (uint32_t value : batch.at(pending[i].decoration).values32())
            decoration.push_back(int32_t(value));
        const WindowFrame::Facts facts{*w.client, batch.at(pending[i].frameExtents).values32(),
            batch.at(pending[i].gtkExtents).values32(), topLevel[i], topLevelShape[i], std::move(decoration)};
        w.visible = WindowFrame::visibleClient(facts);
        w.frame = WindowFrame::outer(facts);
    }

    // Bottom to top as the server stacks them. Some window managers
    // (fluxbox, JWM, herbstluftwm) keep _NET_CLIENT_LIST_STACKING in the
    // order the windows were mapped, so a full-screen window mapped before
    // another would seem to lie under it: the root's children, where each
    // client's frame stands, tell what is really on top. Clients in the same
    // frame, or in none found, keep their order in the list.
    QHash<xcb_window_t, int> place;
    for (size_t i = 0; i < m_state.rootChildren.size(); ++i)
        place.insert(m_state.rootChildren[i].id, int(i));
    std::vector<int> keys(clients.size(), -1);
    int last = -1;
    for (size_t i = 0; i < clients.size(); ++i) {
        const auto found = place.constFind(clients[i].holder);
        if (found != place.constEnd())
            last = found.value();
        keys[i] = last;
    }
    std::vector<size_t> order(clients.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    {
        std::vector<Client> sorted;
        sorted.reserve(clients.size());
        for (size_t i : order)
            sorted.push_back(std::move(clients[i]));
        clients = std::move(sorted);
    }

    m_state.clients = std::move(clients);
    m_clientIds.clear();
    m_holders.clear();
    for (const Client& w : m_state.clients) {
        m_clientIds.insert(w.id);
        m_holders.insert(w.holder);
        m_ignoredChildren.remove(w.holder);
    }
    selectClientEvents();
    m_docksStale = true;
}

void X11WindowSnapshot::readUnlistedDocks()
{
    m_docksStale = false;
    X11Display* display = m_display;
    xcb_connection_t* c = display->connection();
    const xcb_atom_t typeAtom = display->atoms().netWmWindowType;
    const xcb_atom_t dockType = display->atoms().netWmWindowTypeDock;
    const auto isDock = [&](const X11Property& type) {
        const std::vector<uint32_t> types = type.values32();
        return std::find(types.begin(), types.end(), dockType) != types.end();
    };

    // Root children that hold no listed client: the dock itself, or the
    // frame the window manager put it in (one level down). Shown or not: a
    // frame may be mapped later, and the list is read again only after a
    // map or a change of the clients.
    QSet<xcb_window_t> holders;
    for (const Client& client : m_state.clients)
        holders.insert(client.holder);
    std::vector<xcb_window_t> candidates;
    for (const RootChild& child : m_state.rootChildren) {
        if (!holders.contains(child.id))
            candidates.push_back(child.id);
    }
    X11PropertyBatch own(c);
    std::vector<int> ownType;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (xcb_window_t id : candidates) {
        ownType.push_back(own.add(id, typeAtom, XCB_ATOM_ATOM, 32));
        trees.push_back(xcb_query_tree(c, id));
    }
    own.run();
    std::vector<xcb_window_t> docks;
    X11PropertyBatch inner(c);
    std::vector<std::pair<xcb_window_t, int>> innerType;
    for (size_t i = 0; i < candidates.size(); ++i) {
        X11Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, trees[i], nullptr)};
        if (isDock(own.at(ownType[i]))) {
            docks.push_back(candidates[i]);
            continue;
        }
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int k = 0; k < count; ++k)
            innerType.emplace_back(candidates[i], inner.add(children[k], typeAtom, XCB_ATOM_ATOM, 32));
    }
    inner.run();
    for (const auto& [frame, index] : innerType) {
        if (isDock(inner.at(index)) && (docks.empty() || docks.back() != frame))
            docks.push_back(frame);
    }
    m_state.unlistedDocks = std::move(docks);
}

void X11WindowSnapshot::selectClientEvents()
{
    X11Display* display = m_display;
    // Event masks are per client and per window: on our own windows this
    // would replace the mask Qt chose, so leave those alone.
    QSet<xcb_window_t> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle())
            own.insert(xcb_window_t(window->winId()));
    }
    for (xcb_window_t client : std::as_const(m_clientIds)) {
        if (m_selected.contains(client) || own.contains(client))
            continue;
        display->selectEvents(client, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    // Windows that left the list are destroyed or withdrawn; forget them.
    m_selected = m_clientIds;
    display->flush();
}

void X11WindowSnapshot::onPropertyChanged(xcb_window_t window, xcb_atom_t atom)
{
    if (window == m_display->root() ? m_rootAtoms.contains(atom)
                                                 : m_clientIds.contains(window) && m_clientAtoms.contains(atom))
        markClientsStale();
}

void X11WindowSnapshot::onStructureChanged(xcb_window_t window, bool overrideRedirect)
{
    // Override-redirect windows (our own surfaces among them) are in no
    // client list: only the root's stacking needs reading again. But some
    // window managers (fluxbox) make their frames override-redirect too: a
    // frame holding a client that moves or is raised changes the clients.
    m_stackingStale = true;
    if (!overrideRedirect || m_holders.contains(window))
        markClientsStale();
}

void X11WindowSnapshot::onWindowGone(xcb_window_t window)
{
    m_stackingStale = true;
    if (!m_ignoredChildren.contains(window))
        markClientsStale();
}
