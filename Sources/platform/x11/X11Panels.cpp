/*
 * Collects the rectangles that docks, struts and the window manager's work area take from the
 * monitors, and turns them into margins for a screen. Signals from the window snapshot, the
 * display and Qt's screens only mark the result stale and start a timer; read() does the work when
 * the timer fires, or earlier when areas() or insets() meets stale data. It gathers candidates
 * from each source, cuts them to the monitors and emits changed() if the list differs from the
 * last one. Rectangles stay in the root's native pixels until insets() divides by the device pixel
 * ratio.
 */
#include "platform/x11/X11Panels.h"

#include "core/PanelAreas.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11OwnSurfaces.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

// How long after a reported change the panels are read again: a panel that
// starts or moves sends a burst of events.
constexpr int kSettleMs = 60;

// Allows two pixels of slack each way: on a 1920x1080 monitor an overlap of 1918x1078 still counts
// as covering it, one of 1917x1080 does not.
bool coversMonitor(const Rect& area, const Rect& monitor)
{
    const Rect common = area.intersection(monitor);
    return !common.isEmpty() && common.width() >= monitor.width() - 2 && common.height() >= monitor.height() - 2;
}

// Takes the values in fours as x, y, width and height; an incomplete last group is ignored. The
// position goes through int32_t because it may be negative: 0xFFFFFFFF is read as -1, not as
// 4294967295.
std::vector<Rect> rectsOf(const std::vector<uint32_t>& values)
{
    std::vector<Rect> out;
    for (size_t i = 0; i + 3 < values.size(); i += 4) {
        if (values[i + 2] > 0 && values[i + 3] > 0)
            out.emplace_back(double(int32_t(values[i])), double(int32_t(values[i + 1])), double(values[i + 2]),
                             double(values[i + 3]));
    }
    return out;
}

} // namespace

X11Panels::X11Panels(X11Display& display, X11WindowSnapshot& snapshot, const X11OwnSurfaces& own, QObject* parent)
    : QObject(parent)
    , m_display(&display)
    , m_snapshot(&snapshot)
{
    // read() adds the per-monitor work area's atom once it knows the current desktop.
    m_rootAtoms = {display.atom("_NET_WORKAREA"), display.atom("_NET_CURRENT_DESKTOP")};
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_stale)
            read();
    });

    // Listed clients (docks, struts) come through the shared snapshot.
    connect(&snapshot, &X11WindowSnapshot::changed, this, &X11Panels::markStale);
    connect(&display, &X11Display::rootPropertyChanged, this, [this](quint32 atom) {
        if (m_rootAtoms.contains(atom))
            markStale();
    });
    // An unlisted dock shows, hides or moves on its own; our own surfaces
    // come and go all the time and are no panels.
    const auto foreign = [&own](quint32 window) { return !own.ownWindows().contains(window); };
    connect(&display, &X11Display::windowMapped, this, [this, foreign](quint32 window, bool) {
        if (foreign(window))
            markStale();
    });
    connect(&display, &X11Display::windowUnmapped, this, [this, foreign](quint32 window) {
        if (m_unlisted.contains(window) || foreign(window))
            markStale();
    });
    // Only known dock holders and the root count here, otherwise every move of an ordinary window
    // would cost a read. The root matters because strut strips are computed from its size.
    connect(&display, &X11Display::windowConfigured, this, [this](quint32 window, bool) {
        if (m_unlisted.contains(window) || window == m_display->root())
            markStale();
    });
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &X11Panels::markStale);
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        markStale();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11Panels::markStale);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

X11Panels::~X11Panels() = default;

// A running timer is not restarted, so a steady stream of events cannot put the read off without
// end: it comes about 60 ms after the first of them.
void X11Panels::markStale()
{
    m_stale = true;
    if (!m_settle.isActive())
        m_settle.start();
}

// A read made here can emit changed() before this returns, so directly connected slots run inside
// the call. The reference is to the member itself, whose contents the next differing read
// replaces.
const std::vector<Rect>& X11Panels::areas()
{
    if (m_stale)
        read();
    return m_areas;
}

std::vector<X11Panels::Monitor> X11Panels::readMonitors() const
{
    std::vector<Monitor> out;
    X11Display* display = m_display;
    xcb_connection_t* c = display->connection();
    if (const auto monitors = X11Monitors::read(*display)) {
        for (const X11Monitors::Monitor& monitor : *monitors) {
            const QRect& n = monitor.native;
            out.push_back(Monitor{monitor.name, Rect(n.x(), n.y(), n.width(), n.height())});
        }
    }
    // The root stands in as a single nameless monitor, which insets() accepts for whichever screen
    // it is asked about. If the root's geometry cannot be read either, the list stays empty and
    // read() ends with no areas.
    if (out.empty()) {
        X11Reply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, display->root()), nullptr));
        if (root)
            out.push_back(Monitor{QByteArray(), Rect(0, 0, root->width, root->height)});
    }
    return out;
}

void X11Panels::read()
{
    // Cleared before the work, so a slot on changed() that calls areas() gets this read's result
    // instead of starting another read.
    m_stale = false;
    m_settle.stop();
    ++m_reads;
    X11Display* display = m_display;
    xcb_connection_t* c = display->connection();
    const xcb_window_t root = display->root();
    const xcb_atom_t dockType = display->atoms().netWmWindowTypeDock;

    m_monitors = readMonitors();
    X11Reply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    const double rootWidth = rootGeometry ? rootGeometry->width : 0;
    const double rootHeight = rootGeometry ? rootGeometry->height : 0;

    const X11WindowSnapshot::State& state = m_snapshot->current();

    // The work area of the current workspace, and the one per monitor.
    X11PropertyBatch rootBatch(c);
    const int desktopIndex = rootBatch.add(root, display->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const int workIndex = rootBatch.add(root, display->atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    rootBatch.run();
    const uint32_t desktop = rootBatch.at(desktopIndex).value32(0);
    const std::vector<Rect> workAreas = rectsOf(rootBatch.at(workIndex).values32());
    std::optional<Rect> workArea;
    // A desktop number beyond the list uses the first area: desktop 3 with two areas published
    // takes index 0.
    if (!workAreas.empty())
        workArea = workAreas.at(desktop < workAreas.size() ? desktop : 0);
    // The atom's name contains the desktop number, so this property needs a second batch after the
    // first has answered: desktop 2 reads _GTK_WORKAREAS_D2.
    const xcb_atom_t perMonitorAtom = display->atom("_GTK_WORKAREAS_D" + QByteArray::number(desktop));
    X11PropertyBatch monitorBatch(c);
    const int perMonitorIndex = monitorBatch.add(root, perMonitorAtom, XCB_ATOM_CARDINAL);
    monitorBatch.run();
    const std::vector<Rect> perMonitor = rectsOf(monitorBatch.at(perMonitorIndex).values32());
    // Rebuilt on each read because the last atom changes with the desktop, and the
    // rootPropertyChanged handler reacts only to atoms in this set.
    m_rootAtoms = {display->atom("_NET_WORKAREA"), display->atom("_NET_CURRENT_DESKTOP"), perMonitorAtom};

    std::vector<Rect> found;
    // Every strut read, for what they tell of the desktop's work area.
    std::vector<std::vector<uint32_t>> struts;
    const auto addStrut = [&](const std::vector<uint32_t>& strut) {
        for (const Rect& strip : PanelAreas::strutRects(strut, rootWidth, rootHeight))
            found.push_back(strip);
        if (!strut.empty())
            struts.push_back(strut);
    };
    const auto addWindow = [&](const Rect& area) {
        // A dock window as large as a monitor is no bar (some shells' own
        // full-screen surfaces carry the type).
        for (const Monitor& m : m_monitors) {
            if (coversMonitor(area, m.frame))
                return;
        }
        if (area.width() > 0 && area.height() > 0)
            found.push_back(area);
    };
    for (const X11WindowSnapshot::Client& client : state.clients) {
        if (!client.viewable)
            continue;
        if (client.hasType(dockType)) {
            if (const std::optional<Rect>& area = client.frame ? client.frame : client.client)
                addWindow(*area);
        }
        // Outside the type test: a strut counts from any viewable client, dock or not.
        addStrut(client.strut);
    }

    // Docks the manager keeps out of its lists: their own geometry and struts.
    QSet<xcb_window_t> viewable;
    for (const X11WindowSnapshot::RootChild& child : state.rootChildren) {
        if (child.viewable)
            viewable.insert(child.id);
    }
    m_unlisted.clear();
    std::vector<std::pair<xcb_window_t, xcb_get_geometry_cookie_t>> geometries;
    X11PropertyBatch strutBatch(c);
    std::vector<std::pair<int, int>> strutIndex;
    for (xcb_window_t holder : state.unlistedDocks) {
        // A hidden holder is remembered too, so its configure events still mark the panels stale
        // although it adds no area now.
        m_unlisted.insert(holder);
        if (!viewable.contains(holder))
            continue;
        // The geometry requests go out here and their replies are taken after the loop, so the
        // holders share the wait. Both lists grow together: index i means the same holder in each.
        geometries.emplace_back(holder, xcb_get_geometry(c, holder));
        strutIndex.emplace_back(strutBatch.add(holder, display->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 12),
                                strutBatch.add(holder, display->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 4));
    }
    strutBatch.run();
    for (size_t i = 0; i < geometries.size(); ++i) {
        if (X11Reply<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(c, geometries[i].second, nullptr)}) {
            // The server's width and height leave out the border, while x and y are the border's
            // outer corner: a window 100 wide with a border of 2 takes 104 pixels.
            const double border = 2.0 * g->border_width;
            addWindow(Rect(g->x, g->y, g->width + border, g->height + border));
        }
        std::vector<uint32_t> strut = strutBatch.at(strutIndex[i].first).values32();
        // Only a full set of 12 values is taken as the partial strut; anything else falls back to
        // the older 4-value property, which reads as empty when it is absent too.
        if (strut.size() != 12)
            strut = strutBatch.at(strutIndex[i].second).values32();
        addStrut(strut);
    }

    // What the window manager keeps free of windows on each monitor: its
    // own area for the monitor where it publishes one. The desktop's single
    // area is narrowed on every monitor by a panel on any one of them; of
    // it counts only what no strut accounts for (the struts above already
    // hold their panels' own monitors).
    std::optional<Rect> desktopArea;
    if (workArea)
        desktopArea = PanelAreas::beyondStruts(*workArea, rootWidth, rootHeight, struts);
    for (const Monitor& m : m_monitors) {
        if (const std::optional<Rect> area = PanelAreas::workAreaFor(m.frame, perMonitor, desktopArea)) {
            for (const Rect& band : PanelAreas::outsideWorkArea(m.frame, *area))
                found.push_back(band);
        }
    }
    // Only what lies on some monitor.
    std::vector<Rect> areas;
    for (const Rect& area : found) {
        for (const Monitor& m : m_monitors) {
            const Rect part = area.intersection(m.frame);
            // A candidate spanning two monitors leaves one part on each. Equal parts are kept
            // once, as when a dock and its strut give the same rectangle; parts that merely
            // overlap all stay.
            if (!part.isEmpty() && std::find(areas.begin(), areas.end(), part) == areas.end())
                areas.push_back(part);
        }
    }
    // The comparison follows the order of the list, so the same rectangles found in another order
    // also count as a change. The new list is in place before the signal, for slots that read it.
    if (areas != m_areas) {
        m_areas = std::move(areas);
        Q_EMIT changed();
    }
}

QMarginsF X11Panels::insets(const QScreen* screen)
{
    if (!screen)
        return {};
    // Must come before the search below, because a stale read also refreshes m_monitors.
    const std::vector<Rect>& panels = areas();
    const QByteArray name = screen->name().toUtf8();
    const Monitor* monitor = nullptr;
    for (const Monitor& m : m_monitors) {
        if (m.name == name)
            monitor = &m;
    }
    // Without RandR the whole root is the one monitor.
    if (!monitor && m_monitors.size() == 1)
        monitor = &m_monitors.front();
    if (!monitor)
        return {};
    const Rect free = PanelAreas::freeArea(monitor->frame, panels);
    const Rect& whole = monitor->frame;
    // The frames are in native pixels and the margins in logical ones: 60 pixels taken off the top
    // at a ratio of 2 give a top margin of 30.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    return QMarginsF((free.minX() - whole.minX()) / ratio, (free.minY() - whole.minY()) / ratio,
                     (whole.maxX() - free.maxX()) / ratio, (whole.maxY() - free.maxY()) / ratio);
}
