#include "platform/x11/X11Stacking.h"

#include "core/Clock.h"
#include "core/LogCategories.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11ScreenCoverage.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <initializer_list>

namespace {

// A window manager nests a client at most this deep under its frame (frame,
// decoration, client); a deeper chain is not followed.
constexpr int kMaximumFrameDepth = 8;
// How often at most the window manager is asked to raise our scene above a
// desktop program's window, in milliseconds: one that refuses is not pestered.
constexpr qint64 kDesktopRequestIntervalMs = 2000;
// How many times in a row the same request is made again once that interval
// is over, when the order was undone within it; after that it is made again
// only once in the longer interval, for as long as the order stays undone (a
// desktop shell on a loaded machine can take a minute to settle its
// desktops on every monitor).
constexpr int kDesktopRequestRepeats = 5;
constexpr qint64 kDesktopRequestSlowIntervalMs = 10000;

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

// Whether the places are strictly ascending, all above floor and below ceiling.
bool ascendingBetween(const std::vector<int>& places, int floor, int ceiling)
{
    int previous = floor;
    for (int at : places) {
        if (at <= previous || at >= ceiling)
            return false;
        previous = at;
    }
    return true;
}

// Stacks the windows as a run in their order: the first above the sibling
// (with none, at the bottom or the top as `mode` says), each next one above
// the one before.
void stackRun(xcb_connection_t* connection, const std::vector<xcb_window_t>& run, xcb_window_t sibling,
    xcb_stack_mode_t mode)
{
    for (size_t i = 0; i < run.size(); ++i) {
        if (i > 0)
            stackAbove(connection, run[i], run[i - 1]);
        else if (sibling != XCB_WINDOW_NONE || mode == XCB_STACK_MODE_ABOVE)
            stackAbove(connection, run[i], sibling);
        else
            stackAtBottom(connection, run[i]);
    }
}

void sendToManager(X11Display& display, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(display.connection(), 0, display.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
}

// Asks the window manager, once it manages a window we just mapped, to keep
// it below the user's windows, out of the taskbar, pager and switcher and on
// every workspace. A manager that withdrew the window just before drops the
// properties we wrote for the map when it reads that unmap late; these
// requests come after the map, so they hold.
void askToKeepBelow(X11Display& display, xcb_window_t window)
{
    const X11Atoms& atoms = display.atoms();
    const uint32_t add = 1;
    const uint32_t fromTool = 2;
    sendToManager(display, window, atoms.netWmState, {add, atoms.netWmStateBelow, atoms.netWmStateSkipTaskbar, fromTool});
    sendToManager(display, window, atoms.netWmState, {add, atoms.netWmStateSkipPager, atoms.netWmStateSticky, fromTool});
    sendToManager(display, window, atoms.netWmState, {add, atoms.kdeNetWmStateSkipSwitcher, 0, fromTool});
    sendToManager(display, window, atoms.netWmDesktop, {0xFFFFFFFF, fromTool});
    display.flush();
}

} // namespace

X11Stacking::X11Stacking(X11Display& display, X11WindowSnapshot& snapshot, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_display(&display)
    , m_snapshot(&snapshot)
    , m_clock(clock)
{
    m_restackTimer.setSingleShot(true);
    m_restackTimer.setInterval(0);
    connect(&m_restackTimer, &QTimer::timeout, this, &X11Stacking::restackNow);
    m_desktopRetryTimer.setSingleShot(true);
    connect(&m_desktopRetryTimer, &QTimer::timeout, this, &X11Stacking::scheduleRestack);
    connect(m_display, &X11Display::stackingChanged, this, &X11Stacking::scheduleRestack);
    // A window another program maps may be a bar the manager does not list
    // (i3's, in a frame of its own); the next pass puts it in its place.
    connect(m_display, &X11Display::windowMapped, this, [this](quint32 window) {
        for (const Entry& entry : m_entries) {
            if (entry.id == window)
                return;
        }
        scheduleRestack();
    });
    connect(m_display, &X11Display::rootPropertyChanged, this, [this](quint32 atom) {
        const X11Atoms& atoms = m_display->atoms();
        if (atom == atoms.netSupported || atom == atoms.netSupportingWmCheck)
            readSupported();
    });
    // A manager may set the opacity of our windows itself: JWM gives every
    // window that is not active its theme's opacity, half by default, and
    // writes it on the window itself when it does not frame it (a desktop
    // window). Ours are never active; they are made fully opaque again, at
    // most a few times a second should a manager insist.
    m_opacityTimer.setSingleShot(true);
    m_opacityTimer.setInterval(250);
    connect(&m_opacityTimer, &QTimer::timeout, this, [this] {
        if (std::exchange(m_opacityPending, false))
            keepOpaque();
    });
    connect(m_display, &X11Display::windowPropertyChanged, this, [this](quint32 window, quint32 atom) {
        if (atom != m_display->atom("_NET_WM_WINDOW_OPACITY"))
            return;
        if (std::none_of(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.id == window; }))
            return;
        if (m_opacityTimer.isActive()) {
            m_opacityPending = true;
            return;
        }
        keepOpaque();
        m_opacityTimer.start();
    });
    readSupported();
}

void X11Stacking::setScreenCoverage(const X11ScreenCoverage* coverage)
{
    m_coverage = coverage;
    scheduleRestack();
}

void X11Stacking::keepOpaque()
{
    X11Display* display = m_display;
    const xcb_atom_t opacity = display->atom("_NET_WM_WINDOW_OPACITY");
    X11PropertyBatch batch(display->connection());
    std::vector<std::pair<xcb_window_t, int>> read;
    for (const Entry& entry : m_entries) {
        if (entry.window && entry.id != XCB_WINDOW_NONE)
            read.emplace_back(entry.id, batch.add(entry.id, opacity, XCB_ATOM_CARDINAL, 1));
    }
    batch.run();
    const uint32_t opaque = 0xFFFFFFFF;
    for (const auto& [id, index] : read) {
        const X11Property& value = batch.at(index);
        if (value.exists && value.values32() != std::vector<uint32_t>{opaque})
            xcb_change_property(display->connection(), XCB_PROP_MODE_REPLACE, id, opacity, XCB_ATOM_CARDINAL, 32, 1,
                &opaque);
    }
    display->flush();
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
    entry.kind = WindowLevel::kind(entry.band, m_desktopType, m_unmanagedInPlace, m_desktopTypeBlended);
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
    entry->level = level;
    rebuild(*entry, WindowLevel::band(level));
    scheduleRestack();
}

void X11Stacking::rebuild(Entry& entry, WindowLevel::Band band)
{
    const WindowLevel::Kind kind = WindowLevel::kind(band, m_desktopType, m_unmanagedInPlace, m_desktopTypeBlended);
    if (band == entry.band && kind == entry.kind)
        return;
    entry.band = band;
    if (kind != entry.kind) {
        // The kind decides whether the window manager may manage the window,
        // which can only change while the window is unmapped.
        QWindow* window = entry.window;
        const bool wasVisible = window && window->isVisible();
        if (wasVisible)
            window->hide();
        entry.kind = kind;
        if (window)
            applyBand(entry);
        if (wasVisible)
            window->show();
    }
}

void X11Stacking::readSupported()
{
    X11Display* display = m_display;
    xcb_connection_t* connection = display->connection();
    const X11Atoms& atoms = display->atoms();
    X11PropertyBatch batch(connection);
    const int index = batch.add(display->root(), atoms.netSupported, XCB_ATOM_ATOM);
    const int checkIndex = batch.add(display->root(), atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    batch.run();
    const bool desktopType = batch.at(index).contains32(atoms.netWmWindowTypeDesktop);
    // KWin paints override-redirect windows above every managed one, and
    // desktop-type windows opaque whatever their alpha; mutter stacks its
    // windows just above the desktop window, under whatever we put there.
    // Other managers leave them where we stack them.
    bool unmanagedInPlace = true;
    bool desktopTypeBlended = true;
    bool shapeLimitsBlending = true;
    const std::vector<uint32_t> check = batch.at(checkIndex).values32();
    if (!check.empty()) {
        X11PropertyBatch nameBatch(connection);
        const int nameIndex = nameBatch.add(check.front(), atoms.netWmName, atoms.utf8String, 16);
        nameBatch.run();
        const QString name = nameBatch.at(nameIndex).text();
        unmanagedInPlace = name != QLatin1String("KWin") && !name.contains(QLatin1String("Mutter"))
            && name != QLatin1String("GNOME Shell");
        desktopTypeBlended = name != QLatin1String("KWin");
        shapeLimitsBlending = !name.contains(QLatin1String("Mutter")) && name != QLatin1String("GNOME Shell");
    }
    m_shapeLimitsBlending = shapeLimitsBlending;
    if (desktopType == m_desktopType && unmanagedInPlace == m_unmanagedInPlace
        && desktopTypeBlended == m_desktopTypeBlended)
        return;
    m_desktopType = desktopType;
    m_unmanagedInPlace = unmanagedInPlace;
    m_desktopTypeBlended = desktopTypeBlended;
    for (Entry& entry : m_entries)
        rebuild(entry, entry.band);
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
    if (!WindowLevel::isManaged(entry.kind))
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
    X11Display* display = m_display;
    if (!display || entry.id == XCB_WINDOW_NONE)
        return;
    xcb_connection_t* connection = display->connection();
    const X11Atoms& atoms = display->atoms();

    if (WindowLevel::isManaged(entry.kind)) {
        // Qt writes the type from the window flags whenever they change, so
        // this must come after every flag change and before the map.
        const xcb_atom_t type = entry.kind == WindowLevel::Kind::DesktopType ? atoms.netWmWindowTypeDesktop
                                                                             : atoms.netWmWindowTypeNormal;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1,
            &type);
    }

    // Keep whatever states Qt put there and add ours.
    X11PropertyBatch batch(connection);
    const int stateIndex = batch.add(entry.id, atoms.netWmState, XCB_ATOM_ATOM);
    batch.run();
    std::vector<uint32_t> states = batch.at(stateIndex).values32();
    std::vector<xcb_atom_t> wantedStates{atoms.netWmStateSticky, atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager,
        atoms.kdeNetWmStateSkipSwitcher};
    if (entry.kind == WindowLevel::Kind::ManagedBelow)
        wantedStates.push_back(atoms.netWmStateBelow);
    for (xcb_atom_t wanted : wantedStates) {
        if (std::find(states.begin(), states.end(), wanted) == states.end())
            states.push_back(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmState, XCB_ATOM_ATOM, 32,
        uint32_t(states.size()), states.data());

    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, atoms.netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
        &allDesktops);
    // Fully opaque, said by the window itself: a manager whose theme dims
    // windows that are not active (JWM's gives their frames half opacity,
    // which the compositor applies) keeps a window's own opacity instead,
    // and our surfaces are never the active window.
    const uint32_t opaque = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, entry.id, display->atom("_NET_WM_WINDOW_OPACITY"),
        XCB_ATOM_CARDINAL, 32, 1, &opaque);
    display->flush();
}

bool X11Stacking::eventFilter(QObject* watched, QEvent* event)
{
    // Qt unmaps a hidden window itself; while hidden its occlusion is still
    // judged (whether it would be taken off the screen), and a show maps it
    // again: it is judged anew once shown.
    if (event->type() == QEvent::Show) {
        if (Entry* entry = find(qobject_cast<QWindow*>(watched))) {
            entry->occluded = false;
            // Window managers drop _NET_WM_STATE when a window is withdrawn;
            // the show event comes before the map, in time to set it again.
            entry->id = X11Display::windowId(entry->window);
            writeProperties(*entry);
            if (entry->kind == WindowLevel::Kind::ManagedBelow) {
                // Qt maps the window after this event.
                QMetaObject::invokeMethod(
                    this, [this, id = entry->id] { askToKeepBelow(*m_display, id); }, Qt::QueuedConnection);
            }
            scheduleRestack();
        }
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // A surface that moves (a visitor walking in from beyond the
        // screen's edge) may come into sight or go out of it.
        Entry* entry = find(qobject_cast<QWindow*>(watched));
        if (entry && judgeOcclusion(*entry)) {
            m_display->flush();
            Q_EMIT occlusionChanged();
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
    X11Display* display = m_display;
    if (!display)
        return children;
    xcb_connection_t* connection = display->connection();
    const X11Reply<xcb_query_tree_reply_t> reply{
        xcb_query_tree_reply(connection, xcb_query_tree(connection, display->root()), nullptr)};
    if (!reply) {
        qCWarning(lcX11) << "Cannot read the root window's children: stacking is not corrected";
        return children;
    }
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    children.assign(list, list + xcb_query_tree_children_length(reply.get()));
    return children;
}

xcb_window_t X11Stacking::topLevelAncestor(xcb_window_t window) const
{
    X11Display* display = m_display;
    if (!display)
        return window;
    xcb_connection_t* connection = display->connection();
    for (int depth = 0; depth < kMaximumFrameDepth && window != XCB_WINDOW_NONE; ++depth) {
        const X11Reply<xcb_query_tree_reply_t> reply{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)};
        if (!reply)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = reply->parent;
        if (parent == display->root() || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return window;
}

// The server's stacking as one restack pass reads it.
struct X11Stacking::Stacking
{
    // The root's children, bottom to top, and where each stands.
    std::vector<xcb_window_t> children;
    QHash<xcb_window_t, int> position;
    std::vector<bool> viewable;
    std::vector<bool> overrideRedirect;
    // Holds a dock-type client (a panel or bar), listed or not.
    std::vector<bool> dock;
    // Holds a client the window manager lists. i3 makes its frames
    // override-redirect: those count as the managed windows they hold.
    std::vector<bool> holdsClient;
    // Every managed client with the root child that holds it (none when it
    // is not on screen) and whether it is a desktop-type window.
    std::vector<xcb_window_t> clients;
    std::vector<xcb_window_t> holder;
    std::vector<bool> desktopType;
    QSet<xcb_window_t> ours;

    int at(xcb_window_t window) const { return position.value(window, -1); }
    std::vector<int> places(const std::vector<const Entry*>& entries) const
    {
        std::vector<int> result;
        for (const Entry* entry : entries)
            result.push_back(at(entry->id));
        return result;
    }
    // Where the root child holding a client stands, or -1.
    int clientAt(xcb_window_t client) const
    {
        const auto it = std::find(clients.begin(), clients.end(), client);
        return it == clients.end() ? -1 : at(holder[size_t(it - clients.begin())]);
    }
};

std::vector<xcb_window_t> X11Stacking::ids(const std::vector<const Entry*>& entries)
{
    std::vector<xcb_window_t> result;
    for (const Entry* entry : entries)
        result.push_back(entry->id);
    return result;
}

struct X11Stacking::Ours
{
    // Our shown windows of each kind, in level order.
    std::vector<const Entry*> managed, aboveDesktop, atBottom, front;
    // Every window of ours the server knows, shown or not.
    QSet<xcb_window_t> ids;

    bool empty() const { return managed.empty() && aboveDesktop.empty() && atBottom.empty() && front.empty(); }
};

X11Stacking::Ours X11Stacking::oursByKind() const
{
    Ours ours;
    for (const Entry& entry : m_entries) {
        if (!entry.window || entry.id == XCB_WINDOW_NONE)
            continue;
        ours.ids.insert(entry.id);
        if (!entry.window->isVisible())
            continue;
        switch (entry.kind) {
        case WindowLevel::Kind::DesktopType:
        case WindowLevel::Kind::ManagedBelow:
            ours.managed.push_back(&entry);
            break;
        case WindowLevel::Kind::UnmanagedAboveDesktop:
            ours.aboveDesktop.push_back(&entry);
            break;
        case WindowLevel::Kind::UnmanagedAtBottom:
            ours.atBottom.push_back(&entry);
            break;
        case WindowLevel::Kind::UnmanagedOnTop:
            ours.front.push_back(&entry);
            break;
        }
    }
    const auto byLevel = [](const Entry* a, const Entry* b) {
        return a->level != b->level ? a->level < b->level : a->order < b->order;
    };
    for (auto* kind : {&ours.managed, &ours.aboveDesktop, &ours.atBottom, &ours.front})
        std::sort(kind->begin(), kind->end(), byLevel);
    return ours;
}

X11Stacking::Stacking X11Stacking::readStacking(const Ours& ours) const
{
    const X11Atoms& atoms = m_display->atoms();
    Stacking stacking;
    stacking.ours = ours.ids;
    // The root's children and the window manager's clients, each resolved to
    // the root child that holds it (the window manager's frame), from the
    // shared window snapshot. Our own maps and restacks may not have come
    // back as events yet, so the root's order is read in any case.
    X11WindowSnapshot* snapshot = m_snapshot;
    snapshot->invalidateStacking();
    const X11WindowSnapshot::State& state = snapshot->current();
    for (const X11WindowSnapshot::RootChild& child : state.rootChildren) {
        stacking.position.insert(child.id, int(stacking.children.size()));
        stacking.children.push_back(child.id);
        stacking.viewable.push_back(child.viewable);
        stacking.overrideRedirect.push_back(child.overrideRedirect);
    }
    stacking.dock.assign(stacking.children.size(), false);
    stacking.holdsClient.assign(stacking.children.size(), false);
    for (const X11WindowSnapshot::Client& client : state.clients) {
        stacking.clients.push_back(client.id);
        stacking.holder.push_back(client.holder);
        stacking.desktopType.push_back(client.hasType(atoms.netWmWindowTypeDesktop));
        if (const int at = stacking.at(client.holder); at >= 0) {
            stacking.holdsClient[size_t(at)] = true;
            if (client.hasType(atoms.netWmWindowTypeDock))
                stacking.dock[size_t(at)] = true;
        }
    }
    for (xcb_window_t dock : state.unlistedDocks) {
        if (const int at = stacking.at(dock); at >= 0)
            stacking.dock[size_t(at)] = true;
    }
    // Our managed windows the window manager does not list yet.
    for (const Entry* entry : ours.managed) {
        if (std::find(stacking.clients.begin(), stacking.clients.end(), entry->id) == stacking.clients.end()) {
            stacking.clients.push_back(entry->id);
            stacking.holder.push_back(topLevelAncestor(entry->id));
            stacking.desktopType.push_back(entry->kind == WindowLevel::Kind::DesktopType);
        }
    }
    return stacking;
}

void X11Stacking::restackNow()
{
    X11Display* display = m_display;
    if (!display)
        return;
    const Ours ours = oursByKind();
    // Hidden surfaces are judged too (see isOccluded()), shown ones or not.
    const bool occlusionMoved = applyOcclusion();
    if (ours.empty()) {
        if (occlusionMoved)
            Q_EMIT occlusionChanged();
        return;
    }
    const Stacking stacking = readStacking(ours);

    bool changed = keepManagedInOrder(ours.managed, stacking);
    changed = keepAboveDesktop(ours.aboveDesktop, stacking) || changed;
    changed = keepAtBottom(ours.atBottom, stacking) || changed;
    changed = keepInFront(ours.front, stacking) || changed;

    display->flush();
    if (changed)
        Q_EMIT restacked();
    if (occlusionMoved)
        Q_EMIT occlusionChanged();
}

bool X11Stacking::keepManagedInOrder(const std::vector<const Entry*>& ours, const Stacking& stacking)
{
    if (ours.empty())
        return false;
    X11Display* display = m_display;
    const X11Atoms& atoms = display->atoms();

    // A desktop program's own window (and its icons) goes below the scene.
    int topForeign = -1;
    xcb_window_t topForeignClient = XCB_WINDOW_NONE;
    for (size_t i = 0; i < stacking.clients.size(); ++i) {
        const int at = stacking.at(stacking.holder[i]);
        if (at < 0 || !stacking.desktopType[i] || stacking.ours.contains(stacking.clients[i])
            || !stacking.viewable[size_t(at)])
            continue;
        if (at > topForeign) {
            topForeign = at;
            topForeignClient = stacking.clients[i];
        }
    }
    std::vector<int> places;
    for (const Entry* entry : ours) {
        places.push_back(stacking.clientAt(entry->id));
        if (places.back() < 0)
            return false; // not managed yet: the next restack will see it
    }
    if (ascendingBetween(places, topForeign, int(stacking.children.size())))
        return false;

    // The window manager does the stacking: ask it to put each window just
    // above the one before. The same request is not repeated within two
    // seconds, so a manager that refuses cannot keep us asking.
    std::vector<xcb_window_t> wanted{topForeignClient};
    for (const Entry* entry : ours)
        wanted.push_back(entry->id);
    // A clock that never jumps: a wall clock set back would hold the next
    // request off for as long as it went back.
    const qint64 now = qint64(m_clock.monotonicSeconds() * 1000.0);
    const bool sameRequest = wanted == m_lastDesktopRequestOrder;
    const qint64 interval =
        m_desktopRequestRepeats < kDesktopRequestRepeats ? kDesktopRequestIntervalMs : kDesktopRequestSlowIntervalMs;
    if (sameRequest && now - m_lastDesktopRequest < interval) {
        // The order was undone right after the last request (a desktop
        // shell raising its own window on another monitor as it comes up),
        // and no later change may come to look again: look once the
        // interval is over.
        if (!m_desktopRetryTimer.isActive())
            m_desktopRetryTimer.start(int(interval - (now - m_lastDesktopRequest)));
        return false;
    }
    m_desktopRequestRepeats = sameRequest ? m_desktopRequestRepeats + 1 : 0;
    m_lastDesktopRequestOrder = wanted;
    m_lastDesktopRequest = now;
    xcb_connection_t* connection = display->connection();
    for (size_t i = 1; i < wanted.size(); ++i) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = wanted[i];
        message.type = atoms.netRestackWindow;
        message.data.data32[0] = 2; // from a pager or tool: honoured as asked
        message.data.data32[1] = wanted[i - 1];
        message.data.data32[2] = XCB_STACK_MODE_ABOVE;
        xcb_send_event(connection, 0, display->root(),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
    }
    return true;
}

bool X11Stacking::keepAboveDesktop(const std::vector<const Entry*>& ours, const Stacking& stacking)
{
    if (ours.empty())
        return false;
    // A run directly above the topmost desktop-type window, in level order.
    int topDesktop = -1;
    for (size_t i = 0; i < stacking.clients.size(); ++i) {
        const int at = stacking.at(stacking.holder[i]);
        if (at >= 0 && stacking.desktopType[i] && stacking.viewable[size_t(at)])
            topDesktop = std::max(topDesktop, at);
    }
    const std::vector<int> places = stacking.places(ours);
    bool inPlace = true;
    for (size_t i = 0; i < places.size(); ++i)
        inPlace = inPlace && places[i] == topDesktop + 1 + int(i);
    if (inPlace)
        return false;
    stackRun(m_display->connection(), ids(ours),
        topDesktop >= 0 ? stacking.children[size_t(topDesktop)] : xcb_window_t(XCB_WINDOW_NONE), XCB_STACK_MODE_BELOW);
    return true;
}

bool X11Stacking::keepAtBottom(const std::vector<const Entry*>& ours, const Stacking& stacking)
{
    if (ours.empty())
        return false;
    // In level order, and below every other window on screen.
    int lowestOther = int(stacking.children.size());
    for (size_t i = 0; i < stacking.children.size(); ++i) {
        if (stacking.viewable[i] && !stacking.ours.contains(stacking.children[i])) {
            lowestOther = int(i);
            break;
        }
    }
    if (ascendingBetween(stacking.places(ours), -1, lowestOther))
        return false;
    stackRun(m_display->connection(), ids(ours), XCB_WINDOW_NONE, XCB_STACK_MODE_BELOW);
    return true;
}

bool X11Stacking::keepInFront(const std::vector<const Entry*>& ours, const Stacking& stacking)
{
    if (ours.empty())
        return false;
    // Above every managed window, in level order; but surfaces below the
    // dock level (the weather, the snow on windows) stay under the panels,
    // and only those at it or above (the snow on a panel) go over them.
    // Other programs' menus and tooltips (override-redirect, holding no
    // client and no panel) may stay above us.
    const std::vector<xcb_window_t>& children = stacking.children;
    int topManaged = -1;
    int topOrdinary = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const bool managed = !stacking.overrideRedirect[i] || stacking.holdsClient[i] || stacking.dock[i];
        if (!stacking.viewable[i] || !managed || stacking.ours.contains(children[i]))
            continue;
        topManaged = int(i);
        if (!stacking.dock[i])
            topOrdinary = int(i);
    }
    int lowestPanel = -1;
    for (int i = topOrdinary + 1; i <= topManaged; ++i) {
        if (stacking.viewable[size_t(i)] && stacking.dock[size_t(i)]) {
            lowestPanel = i;
            break;
        }
    }
    std::vector<const Entry*> under, over;
    for (const Entry* entry : ours)
        (entry->level < WindowLevel::dock() && lowestPanel >= 0 ? under : over).push_back(entry);
    const std::vector<int> underPlaces = stacking.places(under);
    const int overFloor = underPlaces.empty() ? topManaged : std::max(topManaged, underPlaces.back());
    if (ascendingBetween(underPlaces, topOrdinary, lowestPanel)
        && ascendingBetween(stacking.places(over), overFloor, int(children.size())))
        return false;
    xcb_connection_t* connection = m_display->connection();
    if (!under.empty()) {
        // Directly below the lowest panel over the user's windows.
        const uint32_t values[] = {children[size_t(lowestPanel)], XCB_STACK_MODE_BELOW};
        configureChecked(
            connection, under.front()->id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        for (size_t i = 1; i < under.size(); ++i)
            stackAbove(connection, under[i]->id, under[i - 1]->id);
    }
    stackRun(connection, ids(over),
        topManaged >= 0 ? children[size_t(topManaged)] : xcb_window_t(XCB_WINDOW_NONE), XCB_STACK_MODE_ABOVE);
    return true;
}

bool X11Stacking::applyOcclusion()
{
    bool changed = false;
    for (Entry& entry : m_entries)
        changed = judgeOcclusion(entry) || changed;
    return changed;
}

bool X11Stacking::judgeOcclusion(Entry& entry)
{
    X11Display* display = m_display;
    const X11ScreenCoverage* coverage = m_coverage;
    if (!display || !coverage || !entry.window || entry.id == XCB_WINDOW_NONE)
        return false;
    bool occluded = false;
    if (entry.band != WindowLevel::Band::Desktop) {
        // The desktop-type scene window belongs to the window manager,
        // which must not see it vanish; the override-redirect surfaces
        // are ours to map and unmap.
        const ScreenVisibility seen = coverage->visibilityAt(DesktopCoordinates::qtToNative(entry.window->geometry()));
        occluded = entry.band == WindowLevel::Band::InFront ? seen.fullscreen : seen.covered;
    }
    if (occluded == entry.occluded)
        return false;
    entry.occluded = occluded;
    // A hidden window is not mapped either way: only noted, for whoever
    // asks whether it could be seen.
    if (!entry.window->isVisible())
        return true;
    // Unmapped, the window is no longer exposed and its frame clock
    // stops; mapped again, it is exposed and paints the present moment.
    // Mapping leaves its place in the stacking order as it was.
    // A managed window unmapped is withdrawn, and the manager may drop
    // its states; they are written again before it maps it anew.
    xcb_connection_t* connection = display->connection();
    if (occluded) {
        xcb_unmap_window(connection, entry.id);
    } else {
        writeProperties(entry);
        xcb_map_window(connection, entry.id);
        if (entry.kind == WindowLevel::Kind::ManagedBelow)
            askToKeepBelow(*display, entry.id);
    }
    return true;
}
