#include "Tarvo/Snow/WindowTracker.h"

#include "core/Clock.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11PropertyBatch.h"
#include "platform/x11/X11Stacking.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <unistd.h>

namespace {

// Values from other clients are untrusted: keep sizes and extents sane
// before any arithmetic.
double clampExtent(uint32_t v)
{
    return double(std::min<uint32_t>(v, 10000));
}

// A stacking list is read at most this often without an event saying it
// changed (opacity changes, for one, send none we listen to).
constexpr double maximumAge = 1.0;

} // namespace

WindowTracker* WindowTracker::instance()
{
    static WindowTracker* tracker = nullptr;
    if (!tracker && X11Display::instance())
        tracker = new WindowTracker; // lives as long as the process
    return tracker;
}

WindowTracker::WindowTracker()
{
    X11Display* display = X11Display::instance();
    xcb_connection_t* c = display->connection();
    // Moves, resizes, maps and restacks of every top-level window arrive as
    // substructure events of the root; add them to what this connection
    // already selects there.
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, display->root()), nullptr)) {
        mask |= attributes->your_event_mask;
        std::free(attributes);
    }
    xcb_change_window_attributes(c, display->root(), XCB_CW_EVENT_MASK, &mask);
    display->flush();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowTracker::~WindowTracker()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowTracker::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    switch (static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_PROPERTY_NOTIFY:
        m_dirty = true;
        break;
    default:
        break;
    }
    return false;
}

std::vector<WindowSnowGeometry::Surface> WindowTracker::snapshot(uint32_t belowWindow)
{
    if (belowWindow == 0)
        return {};
    const double now = (m_clock ? *m_clock : Clock::system()).monotonicSeconds();
    if (!m_dirty && belowWindow == m_lastBelow && now - m_readAt < maximumAge)
        return m_last;
    m_dirty = false;
    m_readAt = now;
    m_lastBelow = belowWindow;
    ++m_reads;

    std::vector<RawWindow> raw = readStacking();
    // Front to back; only the windows under the given one.
    std::reverse(raw.begin(), raw.end());
    const auto at = std::find_if(raw.begin(), raw.end(), [&](const RawWindow& w) { return w.id == belowWindow; });
    if (at != raw.end())
        raw.erase(raw.begin(), at + 1);

    std::set<uint32_t> overlays;
    if (X11Stacking* stacking = X11Stacking::instance()) {
        for (xcb_window_t id : stacking->ownWindows())
            overlays.insert(id);
    }
    m_last = surfaces(raw, DesktopCoordinates::desktopBottom(), DesktopCoordinates::devicePixelRatio(),
                      int32_t(getpid()), overlays);
    return m_last;
}

std::vector<WindowSnowGeometry::Surface> WindowTracker::surfaces(const std::vector<RawWindow>& raw, double bottom,
                                                                 double ratio, int32_t ownPid,
                                                                 const std::set<uint32_t>& overlays)
{
    if (!(ratio > 0))
        ratio = 1;
    std::vector<WindowSnowGeometry::Surface> out;
    out.reserve(raw.size());
    for (const RawWindow& w : raw) {
        if (!w.bounds || !w.viewable || !w.onCurrentDesktop)
            continue;
        const Rect b = *w.bounds;
        const Rect frame(b.minX() / ratio, bottom - b.maxY() / ratio, b.width() / ratio, b.height() / ratio);
        auto surface = WindowSnowGeometry::Surface::make(w.id, frame, w.layer, w.alpha, w.pid && *w.pid == ownPid,
                                                         overlays.contains(w.id), w.pid);
        if (surface)
            out.push_back(*surface);
    }
    return WindowSnowGeometry::classify(std::move(out));
}

std::vector<WindowTracker::RawWindow> WindowTracker::readStacking()
{
    X11Display* display = X11Display::instance();
    xcb_connection_t* c = display->connection();
    const X11Atoms& atoms = display->atoms();
    const xcb_atom_t currentDesktop = display->atom("_NET_CURRENT_DESKTOP");
    const xcb_atom_t opacity = display->atom("_NET_WM_WINDOW_OPACITY");

    X11PropertyBatch rootBatch(c);
    const int listIndex = rootBatch.add(display->root(), atoms.netClientListStacking, XCB_ATOM_WINDOW);
    const int desktopIndex = rootBatch.add(display->root(), currentDesktop, XCB_ATOM_CARDINAL, 1);
    rootBatch.run();
    const std::vector<uint32_t> ids = rootBatch.at(listIndex).values32();
    const X11Property& desktopProperty = rootBatch.at(desktopIndex);
    const bool knowsDesktop = desktopProperty.exists;
    const uint32_t desktop = desktopProperty.value32();
    if (ids.empty())
        return {};

    // Every request for every window goes out before the first reply is read.
    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        int frameExtents, gtkExtents, wmDesktop, state, alpha, pid, type;
    };
    std::vector<Pending> pending;
    pending.reserve(ids.size());
    X11PropertyBatch batch(c);
    for (uint32_t id : ids) {
        Pending p;
        p.attributes = xcb_get_window_attributes(c, id);
        p.geometry = xcb_get_geometry(c, id);
        p.origin = xcb_translate_coordinates(c, id, display->root(), 0, 0);
        p.frameExtents = batch.add(id, atoms.netFrameExtents, XCB_ATOM_CARDINAL, 4);
        p.gtkExtents = batch.add(id, atoms.gtkFrameExtents, XCB_ATOM_CARDINAL, 4);
        p.wmDesktop = batch.add(id, atoms.netWmDesktop, XCB_ATOM_CARDINAL, 1);
        p.state = batch.add(id, atoms.netWmState, XCB_ATOM_ATOM, 32);
        p.alpha = batch.add(id, opacity, XCB_ATOM_CARDINAL, 1);
        p.pid = batch.add(id, atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
        p.type = batch.add(id, atoms.netWmWindowType, XCB_ATOM_ATOM, 32);
        pending.push_back(p);
    }

    batch.run();
    const xcb_atom_t dialog = display->atom("_NET_WM_WINDOW_TYPE_DIALOG");

    std::vector<RawWindow> out;
    out.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const Pending& p = pending[i];
        RawWindow w;
        w.id = ids[i];
        auto* attributes = xcb_get_window_attributes_reply(c, p.attributes, nullptr);
        auto* geometry = xcb_get_geometry_reply(c, p.geometry, nullptr);
        auto* origin = xcb_translate_coordinates_reply(c, p.origin, nullptr);
        w.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (geometry && origin) {
            double x = origin->dst_x;
            double y = origin->dst_y;
            double width = geometry->width;
            double height = geometry->height;
            const auto gtk = batch.at(p.gtkExtents).values32();
            const auto frame = batch.at(p.frameExtents).values32();
            if (gtk.size() == 4) {
                // Client-side decorations: the window includes an invisible
                // shadow margin.
                x += clampExtent(gtk[0]);
                y += clampExtent(gtk[2]);
                width -= clampExtent(gtk[0]) + clampExtent(gtk[1]);
                height -= clampExtent(gtk[2]) + clampExtent(gtk[3]);
            } else if (frame.size() == 4) {
                x -= clampExtent(frame[0]);
                y -= clampExtent(frame[2]);
                width += clampExtent(frame[0]) + clampExtent(frame[1]);
                height += clampExtent(frame[2]) + clampExtent(frame[3]);
            }
            if (width > 0 && height > 0)
                w.bounds = Rect(x, y, width, height);
        }
        std::free(attributes);
        std::free(geometry);
        std::free(origin);

        const X11Property& wmDesktop = batch.at(p.wmDesktop);
        if (knowsDesktop && wmDesktop.exists) {
            const uint32_t onDesktop = wmDesktop.value32();
            w.onCurrentDesktop = onDesktop == desktop || onDesktop == 0xFFFFFFFFu;
        }
        const X11Property& state = batch.at(p.state);
        if (state.contains32(atoms.netWmStateHidden))
            w.viewable = false;
        const X11Property& type = batch.at(p.type);
        const std::vector<uint32_t> types = type.values32();
        const uint32_t firstType = types.empty() ? atoms.netWmWindowTypeNormal : types.front();
        if (firstType == atoms.netWmWindowTypeDesktop)
            w.layer = -1;
        else if (firstType != atoms.netWmWindowTypeNormal && firstType != dialog)
            w.layer = 1;
        if (state.contains32(atoms.netWmStateAbove))
            w.layer = std::max(w.layer, 1);
        if (state.contains32(atoms.netWmStateBelow))
            w.layer = -1;
        const X11Property& alpha = batch.at(p.alpha);
        if (alpha.exists && alpha.format == 32 && !alpha.values32().empty())
            w.alpha = double(alpha.value32()) / double(0xFFFFFFFFu);
        const X11Property& pid = batch.at(p.pid);
        if (pid.exists && !pid.values32().empty() && pid.value32() <= uint32_t(INT32_MAX))
            w.pid = int32_t(pid.value32());
        out.push_back(w);
    }
    return out;
}
