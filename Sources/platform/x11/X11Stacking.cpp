#include "platform/x11/X11Stacking.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11OcclusionWatch.h"
#include "platform/x11/X11PropertyBatch.h"

#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {

// A window manager nests a client at most this deep under its frame (frame,
// decoration, client); a deeper chain is not followed.
constexpr int maximumFrameDepth = 8;
// Rounds of parent queries when finding the root child that holds each of
// the window manager's clients, all clients pipelined per round.
constexpr int maximumHolderRounds = 6;
// How often at most the window manager is asked to raise our scene above a
// desktop program's window, in milliseconds: one that refuses is not pestered.
constexpr qint64 desktopRequestIntervalMs = 2000;

void configureChecked(xcb_connection_t* connection, xcb_window_t window, uint16_t mask, const uint32_t* values)
{
    // A sibling may vanish between our reading the tree and this request; the
    // error is expected then and nobody needs to see it.
    const xcb_void_cookie_t cookie = xcb_configure_window_checked(connection, window, mask, values);
    xcb_discard_reply(connection, cookie.sequence);
}

void stackAbove(xcb_connection_t* connection, xcb_window_t window, xcb_window_t sibling)
{
    if (sibling == XCB_WINDOW_NONE) {
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        configureChecked(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
        configureChecked(connection, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
}

void stackAtBottom(xcb_connection_t* connection, xcb_window_t window)
{
    const uint32_t values[] = {XCB_STACK_MODE_BELOW};
    configureChecked(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
}

} // namespace

X11Stacking* X11Stacking::instance()
{
    static X11Stacking* stacking = nullptr;
    if (!stacking && X11Display::instance()) {
        stacking = new X11Stacking;
        stacking->setParent(X11Display::instance());
    }
    return stacking;
}

X11Stacking::X11Stacking()
{
    m_restackTimer.setSingleShot(true);
    m_restackTimer.setInterval(0);
    connect(&m_restackTimer, &QTimer::timeout, this, &X11Stacking::restackNow);
    connect(X11Display::instance(), &X11Display::stackingChanged, this, &X11Stacking::scheduleRestack);
    if (X11OcclusionWatch* watch = X11OcclusionWatch::instance())
        connect(watch, &X11OcclusionWatch::changed, this, &X11Stacking::scheduleRestack);
}

bool X11Stacking::translucencyAvailable()
{
    X11Display* display = X11Display::instance();
    return !display || display->compositorActive();
}

X11Stacking::Entry* X11Stacking::find(const QWindow* window)
{
    for (Entry& entry : m_entries) {
        if (entry.window == window)
            return &entry;
    }
    return nullptr;
}

const X11Stacking::Entry* X11Stacking::find(const QWindow* window) const
{
    for (const Entry& entry : m_entries) {
        if (entry.window == window)
            return &entry;
    }
    return nullptr;
}

void X11Stacking::manage(QWindow* window, int level)
{
    if (!window)
        return;
    if (find(window)) {
        setLevel(window, level);
        return;
    }
    Entry entry;
    entry.window = window;
    entry.level = level;
    entry.band = WindowLevel::band(level);
    entry.order = m_nextOrder++;
    applyBand(entry);
    m_entries.push_back(entry);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(m_entries, [gone](const Entry& e) { return e.window.isNull() || e.window == gone; });
    });
    if (window->isVisible())
        scheduleRestack();
}

void X11Stacking::setLevel(QWindow* window, int level)
{
    Entry* entry = find(window);
    if (!entry || entry->level == level)
        return;
    const WindowLevel::Band band = WindowLevel::band(level);
    entry->level = level;
    if (band != entry->band) {
        // The band decides whether the window manager may manage the window,
        // which can only change while the window is unmapped.
        const bool wasVisible = window->isVisible();
        if (wasVisible)
            window->hide();
        entry->band = band;
        applyBand(*entry);
        if (wasVisible)
            window->show();
    }
    scheduleRestack();
}

void X11Stacking::unmanage(QWindow* window)
{
    if (!find(window))
        return;
    window->removeEventFilter(this);
    std::erase_if(m_entries, [window](const Entry& e) { return e.window.isNull() || e.window == window; });
}

void X11Stacking::bringToFrontOfLevel(QWindow* window)
{
    if (Entry* entry = find(window)) {
        entry->order = m_nextOrder++;
        scheduleRestack();
    }
}

void X11Stacking::reapply(QWindow* window)
{
    if (Entry* entry = find(window))
        applyBand(*entry);
}

bool X11Stacking::isManaged(const QWindow* window) const
{
    return find(window) != nullptr;
}

bool X11Stacking::isOccluded(const QWindow* window) const
{
    const Entry* entry = find(window);
    return entry && entry->occluded;
}

int X11Stacking::level(const QWindow* window) const
{
    const Entry* entry = find(window);
    return entry ? entry->level : WindowLevel::normal();
}

QList<xcb_window_t> X11Stacking::ownWindows() const
{
    QList<xcb_window_t> ids;
    for (const Entry& entry : m_entries) {
        if (entry.window && entry.id != XCB_WINDOW_NONE)
            ids.append(entry.id);
    }
    return ids;
}

void X11Stacking::applyBand(Entry& entry)
{
    QWindow* window = entry.window;
    Qt::WindowFlags flags = (window->flags() & Qt::WindowTransparentForInput) | Qt::Window
        | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (entry.band != WindowLevel::Band::Desktop)
        flags |= Qt::BypassWindowManagerHint;
    if (window->flags() != flags)
        window->setFlags(flags);
    // What QWidget's WA_ShowWithoutActivating sets: mapped with a user time
    // of 0, so the window manager does not hand it the focus.
    window->setProperty("_q_showWithoutActivating", true);
    entry.id = X11Display::windowId(window);
    writeProperties(entry);
}

void X11Stacking::writeProperties(const Entry& entry)
{
    X11Display* display = X11Display::instance();
    if (!display || entry.id == XCB_WINDOW_NONE)
        return;
    xcb_connection_t* connection = display->connection();
    const X11Atoms& atoms = display->atoms();

    if (entry.band == WindowLevel::Band::Desktop) {
        // Qt writes the type from the window flags whenever they change, so
        // this must come after every flag change and before the map.
        const xcb_atom_t type = atoms.netWmWindowTypeDesktop;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1,
            &type);
    }

    // Keep whatever states Qt put there and add ours.
    X11PropertyBatch batch(connection);
    const int stateIndex = batch.add(entry.id, atoms.netWmState, XCB_ATOM_ATOM);
    batch.run();
    std::vector<uint32_t> states = batch.at(stateIndex).values32();
    for (xcb_atom_t wanted : {atoms.netWmStateSticky, atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager}) {
        if (std::find(states.begin(), states.end(), wanted) == states.end())
            states.push_back(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmState, XCB_ATOM_ATOM, 32,
        uint32_t(states.size()), states.data());

    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
        &allDesktops);
    display->flush();
}

bool X11Stacking::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        // Qt unmaps it itself now; a later show maps it again.
        if (Entry* entry = find(qobject_cast<QWindow*>(watched)))
            entry->occluded = false;
    }
    if (event->type() == QEvent::Show) {
        if (Entry* entry = find(qobject_cast<QWindow*>(watched))) {
            entry->occluded = false;
            // Window managers drop _NET_WM_STATE when a window is withdrawn;
            // the show event comes before the map, in time to set it again.
            entry->id = X11Display::windowId(entry->window);
            writeProperties(*entry);
            scheduleRestack();
        }
    }
    return QObject::eventFilter(watched, event);
}

void X11Stacking::scheduleRestack()
{
    if (!m_restackTimer.isActive())
        m_restackTimer.start();
}

std::vector<xcb_window_t> X11Stacking::rootStacking() const
{
    std::vector<xcb_window_t> children;
    X11Display* display = X11Display::instance();
    if (!display)
        return children;
    xcb_connection_t* connection = display->connection();
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, display->root()), nullptr);
    if (!reply)
        return children;
    const xcb_window_t* list = xcb_query_tree_children(reply);
    children.assign(list, list + xcb_query_tree_children_length(reply));
    std::free(reply);
    return children;
}

xcb_window_t X11Stacking::topLevelAncestor(xcb_window_t window) const
{
    X11Display* display = X11Display::instance();
    if (!display)
        return window;
    xcb_connection_t* connection = display->connection();
    for (int depth = 0; depth < maximumFrameDepth && window != XCB_WINDOW_NONE; ++depth) {
        xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!reply)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = reply->parent;
        std::free(reply);
        if (parent == display->root() || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return window;
}

void X11Stacking::restackNow()
{
    X11Display* display = X11Display::instance();
    if (!display)
        return;
    xcb_connection_t* connection = display->connection();
    const X11Atoms& atoms = display->atoms();

    std::vector<const Entry*> desktopBand, behind, front;
    QSet<xcb_window_t> ours;
    for (const Entry& entry : m_entries) {
        if (!entry.window || entry.id == XCB_WINDOW_NONE)
            continue;
        ours.insert(entry.id);
        if (!entry.window->isVisible())
            continue;
        switch (entry.band) {
        case WindowLevel::Band::Desktop:
            desktopBand.push_back(&entry);
            break;
        case WindowLevel::Band::BehindWindows:
            behind.push_back(&entry);
            break;
        case WindowLevel::Band::InFront:
            front.push_back(&entry);
            break;
        }
    }
    if (desktopBand.empty() && behind.empty() && front.empty())
        return;
    const bool occlusionMoved = applyOcclusion();
    const auto byLevel = [](const Entry* a, const Entry* b) {
        return a->level != b->level ? a->level < b->level : a->order < b->order;
    };
    std::sort(behind.begin(), behind.end(), byLevel);
    std::sort(front.begin(), front.end(), byLevel);

    // One round trip for the root's children, their attributes and the window
    // manager's client list; one more for the clients' types and parents.
    const std::vector<xcb_window_t> children = rootStacking();
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    attributeCookies.reserve(children.size());
    for (xcb_window_t child : children)
        attributeCookies.push_back(xcb_get_window_attributes(connection, child));
    X11PropertyBatch listBatch(connection);
    const int listIndex = listBatch.add(display->root(), atoms.netClientListStacking, XCB_ATOM_WINDOW);

    QHash<xcb_window_t, int> position;
    std::vector<bool> viewable(children.size(), false);
    std::vector<bool> overrideRedirect(children.size(), false);
    for (size_t i = 0; i < children.size(); ++i) {
        position.insert(children[i], int(i));
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, attributeCookies[i], nullptr);
        if (reply) {
            viewable[i] = reply->map_state == XCB_MAP_STATE_VIEWABLE;
            overrideRedirect[i] = reply->override_redirect;
            std::free(reply);
        }
    }
    listBatch.run();

    // Clients and our desktop-band windows, each resolved to the root child
    // that holds it (the window manager's frame).
    std::vector<xcb_window_t> clients;
    for (uint32_t client : listBatch.at(listIndex).values32())
        clients.push_back(client);
    for (const Entry* entry : desktopBand) {
        if (std::find(clients.begin(), clients.end(), entry->id) == clients.end())
            clients.push_back(entry->id);
    }
    X11PropertyBatch typeBatch(connection);
    std::vector<int> typeIndex;
    for (xcb_window_t client : clients)
        typeIndex.push_back(typeBatch.add(client, atoms.netWmWindowType, XCB_ATOM_ATOM, 16));
    std::vector<xcb_window_t> holder(clients);
    std::vector<bool> resolved(clients.size(), false);
    for (int round = 0; round < maximumHolderRounds; ++round) {
        std::vector<std::pair<size_t, xcb_query_tree_cookie_t>> pending;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (!resolved[i] && holder[i] != XCB_WINDOW_NONE && !position.contains(holder[i]))
                pending.emplace_back(i, xcb_query_tree(connection, holder[i]));
            else
                resolved[i] = true;
        }
        if (pending.empty())
            break;
        for (auto& [i, cookie] : pending) {
            xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, cookie, nullptr);
            holder[i] = reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
            std::free(reply);
            if (holder[i] == display->root())
                holder[i] = XCB_WINDOW_NONE;
        }
    }
    typeBatch.run();

    QSet<xcb_window_t> ourDesktopFrames;
    for (const Entry* entry : desktopBand) {
        const auto it = std::find(clients.begin(), clients.end(), entry->id);
        if (it != clients.end() && holder[size_t(it - clients.begin())] != XCB_WINDOW_NONE)
            ourDesktopFrames.insert(holder[size_t(it - clients.begin())]);
    }
    int topDesktop = -1;
    int topForeignDesktop = -1;
    xcb_window_t topForeignDesktopClient = XCB_WINDOW_NONE;
    int lowestOurDesktop = int(children.size());
    for (size_t i = 0; i < clients.size(); ++i) {
        const xcb_window_t frame = holder[i];
        if (frame == XCB_WINDOW_NONE || !position.contains(frame))
            continue;
        const int at = position.value(frame);
        const bool isOurs = ourDesktopFrames.contains(frame);
        const bool isDesktop = isOurs || typeBatch.at(typeIndex[i]).contains32(atoms.netWmWindowTypeDesktop);
        if (!isDesktop || !viewable[size_t(at)])
            continue;
        topDesktop = std::max(topDesktop, at);
        if (isOurs) {
            lowestOurDesktop = std::min(lowestOurDesktop, at);
        } else if (at > topForeignDesktop) {
            topForeignDesktop = at;
            topForeignDesktopClient = clients[i];
        }
    }

    bool changed = false;

    // The scene covers a desktop program's own window (and its icons): ask
    // the window manager to put ours above it. Rate-limited, so a window
    // manager that refuses cannot keep us asking.
    if (topForeignDesktop > lowestOurDesktop) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastDesktopRequest > desktopRequestIntervalMs) {
            m_lastDesktopRequest = now;
            for (const Entry* entry : desktopBand) {
                xcb_client_message_event_t message = {};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = entry->id;
                message.type = atoms.netRestackWindow;
                message.data.data32[0] = 2; // from a pager or tool: honoured as asked
                message.data.data32[1] = topForeignDesktopClient;
                message.data.data32[2] = XCB_STACK_MODE_ABOVE;
                xcb_send_event(connection, 0, display->root(),
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    reinterpret_cast<const char*>(&message));
            }
        }
    }

    // Behind the user's windows: a run directly above the topmost desktop
    // window, in level order.
    bool behindInPlace = true;
    for (size_t i = 0; i < behind.size(); ++i) {
        const int wanted = topDesktop + 1 + int(i);
        if (wanted >= int(children.size()) || children[size_t(wanted)] != behind[i]->id) {
            behindInPlace = false;
            break;
        }
    }
    if (!behindInPlace) {
        for (size_t i = 0; i < behind.size(); ++i) {
            if (i > 0)
                stackAbove(connection, behind[i]->id, behind[i - 1]->id);
            else if (topDesktop >= 0)
                stackAbove(connection, behind[i]->id, children[size_t(topDesktop)]);
            else
                stackAtBottom(connection, behind[i]->id);
        }
        changed = true;
    }

    // In front: above every window that is not override-redirect, in level
    // order. Other programs' menus and tooltips may stay above us.
    int topManaged = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        if (viewable[i] && !overrideRedirect[i] && !ours.contains(children[i]))
            topManaged = int(i);
    }
    bool frontInPlace = true;
    int previous = topManaged;
    for (const Entry* entry : front) {
        const int at = position.value(entry->id, -1);
        if (at <= previous) {
            frontInPlace = false;
            break;
        }
        previous = at;
    }
    if (!frontInPlace) {
        for (size_t i = 0; i < front.size(); ++i) {
            if (i > 0)
                stackAbove(connection, front[i]->id, front[i - 1]->id);
            else
                stackAbove(connection, front[i]->id, topManaged >= 0 ? children[size_t(topManaged)] : xcb_window_t(XCB_WINDOW_NONE));
        }
        changed = true;
    }

    display->flush();
    if (changed)
        Q_EMIT restacked();
    if (occlusionMoved)
        Q_EMIT occlusionChanged();
}

bool X11Stacking::applyOcclusion()
{
    X11Display* display = X11Display::instance();
    X11OcclusionWatch* watch = X11OcclusionWatch::instance();
    if (!display || !watch)
        return false;
    xcb_connection_t* connection = display->connection();
    bool changed = false;
    for (Entry& entry : m_entries) {
        if (!entry.window || entry.id == XCB_WINDOW_NONE || !entry.window->isVisible())
            continue;
        bool occluded = false;
        if (entry.band != WindowLevel::Band::Desktop) {
            // The desktop-type scene window belongs to the window manager,
            // which must not see it vanish; the override-redirect surfaces
            // are ours to map and unmap.
            const double ratio = entry.window->devicePixelRatio();
            const QRect logical = entry.window->geometry();
            const QRect native(QPoint(int(logical.x() * ratio), int(logical.y() * ratio)),
                QSize(int(logical.width() * ratio), int(logical.height() * ratio)));
            const ScreenVisibility seen = watch->visibilityAt(native);
            occluded = entry.band == WindowLevel::Band::InFront ? seen.fullscreen : seen.covered;
        }
        if (occluded == entry.occluded)
            continue;
        entry.occluded = occluded;
        changed = true;
        // Unmapped, the window is no longer exposed and its frame clock
        // stops; mapped again, it is exposed and paints the present moment.
        // Mapping leaves its place in the stacking order as it was.
        if (occluded)
            xcb_unmap_window(connection, entry.id);
        else
            xcb_map_window(connection, entry.id);
    }
    return changed;
}
