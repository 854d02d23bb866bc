#include "Tarvo/Snow/SystemSnowPlatform.h"

#include "Tarvo/Snow/WindowTracker.h"
#include "core/Clock.h"
#include "core/DockSnowGeometry.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11PropertyBatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {

Rect toRect(const QRectF& r)
{
    return Rect(r.x(), r.y(), r.width(), r.height());
}

} // namespace

std::vector<WindowSnowPlatform::Screen> SystemSnowPlatform::screens() const
{
    std::vector<Screen> out;
    const double bottom = DesktopCoordinates::desktopBottom();
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back(Screen{toRect(DesktopCoordinates::fromQt(QRectF(X11Monitors::geometry(screen)), bottom)),
                             screen->refreshRate()});
    return out;
}

double SystemSnowPlatform::now() const
{
    return Clock::system().monotonicSeconds();
}

WindowSnowPlatform::Pointer SystemSnowPlatform::pointer() const
{
    Pointer p;
    if (const auto state = X11Pointer::query()) {
        p.location = Point{state->position.x(), state->position.y()};
        p.leftButton = state->leftButton;
        p.anyButton = state->leftButton || state->middleButton || state->rightButton;
        return p;
    }
    const QPointF at = DesktopCoordinates::fromQt(QPointF(QCursor::pos()));
    p.location = Point{at.x(), at.y()};
    p.leftButton = QGuiApplication::mouseButtons() & Qt::LeftButton;
    p.anyButton = QGuiApplication::mouseButtons() != Qt::NoButton;
    return p;
}

std::vector<WindowSnowGeometry::Surface> SystemSnowPlatform::windows(uint32_t belowWindow)
{
    if (WindowTracker* tracker = WindowTracker::instance())
        return tracker->snapshot(belowWindow);
    return {};
}

std::optional<Rect> SystemSnowPlatform::dockFrame(const std::vector<Rect>& screens)
{
    X11Display* display = X11Display::instance();
    if (!display || screens.empty())
        return std::nullopt;
    xcb_connection_t* c = display->connection();
    const X11Atoms& atoms = display->atoms();

    X11PropertyBatch rootBatch(c);
    rootBatch.add(display->root(), atoms.netClientList, XCB_ATOM_WINDOW);
    rootBatch.run();
    const std::vector<uint32_t> ids = rootBatch.at(0).values32();
    if (ids.empty())
        return std::nullopt;

    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        int strutPartial, strut, alpha;
    };
    const xcb_atom_t strutPartial = display->atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strut = display->atom("_NET_WM_STRUT");
    const xcb_atom_t opacity = display->atom("_NET_WM_WINDOW_OPACITY");
    // Window types first: only docks are looked at further.
    X11PropertyBatch types(c);
    for (uint32_t id : ids)
        types.add(id, atoms.netWmWindowType, XCB_ATOM_ATOM, 32);
    types.run();
    std::vector<uint32_t> docks;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (types.at(int(i)).contains32(atoms.netWmWindowTypeDock))
            docks.push_back(ids[i]);
    }
    if (docks.empty())
        return std::nullopt;

    X11PropertyBatch batch(c);
    std::vector<Pending> pending;
    for (uint32_t id : docks) {
        Pending p;
        p.attributes = xcb_get_window_attributes(c, id);
        p.geometry = xcb_get_geometry(c, id);
        p.origin = xcb_translate_coordinates(c, id, display->root(), 0, 0);
        p.strutPartial = batch.add(id, strutPartial, XCB_ATOM_CARDINAL, 12);
        p.strut = batch.add(id, strut, XCB_ATOM_CARDINAL, 4);
        p.alpha = batch.add(id, opacity, XCB_ATOM_CARDINAL, 1);
        pending.push_back(p);
    }
    batch.run();

    const double ratio = DesktopCoordinates::devicePixelRatio();
    const double bottom = DesktopCoordinates::desktopBottom();
    const auto toGlobal = [&](const Rect& pixels) {
        return Rect(pixels.minX() / ratio, bottom - pixels.maxY() / ratio, pixels.width() / ratio,
                    pixels.height() / ratio);
    };
    std::vector<Rect> candidates;
    std::vector<Rect> struts;
    const xcb_setup_t* setup = xcb_get_setup(c);
    double rootWidth = 0;
    double rootHeight = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == display->root()) {
            rootWidth = it.data->width_in_pixels;
            rootHeight = it.data->height_in_pixels;
        }
    }
    for (const Pending& p : pending) {
        auto* attributes = xcb_get_window_attributes_reply(c, p.attributes, nullptr);
        auto* geometry = xcb_get_geometry_reply(c, p.geometry, nullptr);
        auto* origin = xcb_translate_coordinates_reply(c, p.origin, nullptr);
        // An auto-hidden panel is unmapped: no strip.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const X11Property& alpha = batch.at(p.alpha);
        const bool visible = !alpha.exists || alpha.values32().empty() || alpha.value32() > 0xFFFFFFFFu / 100;
        if (viewable && visible && geometry && origin && geometry->width > 0 && geometry->height > 0) {
            candidates.push_back(toGlobal(Rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)));
            std::vector<uint32_t> values = batch.at(p.strutPartial).values32();
            if (values.size() < 12)
                values = batch.at(p.strut).values32();
            if (const auto reserved = DockSnowGeometry::strutRect(values, rootWidth, rootHeight))
                struts.push_back(toGlobal(*reserved));
        }
        std::free(attributes);
        std::free(geometry);
        std::free(origin);
    }
    std::vector<Rect> covered;
    if (auto found = DockSnowGeometry::bar(candidates, screens, &covered))
        return found;
    // A dock whose window covers a whole screen: the strip it reserves is
    // the bar.
    if (covered.empty())
        return std::nullopt;
    std::vector<Rect> reserved;
    for (const Rect& s : struts) {
        for (const Rect& screen : covered) {
            const Rect part = s.intersection(screen);
            if (!part.isEmpty())
                reserved.push_back(part);
        }
    }
    return DockSnowGeometry::bar(reserved, covered);
}

bool SystemSnowPlatform::isOccluded(const QWindow* window) const
{
    X11Stacking* stacking = X11Stacking::instance();
    return stacking && stacking->isOccluded(window);
}

void SystemSnowPlatform::onOcclusionChanged(std::function<void()> changed)
{
    // Queued: windows taken off or put back while the snow world rebuilds
    // them are looked at once the rebuild is over.
    if (X11Stacking* stacking = X11Stacking::instance())
        QObject::connect(stacking, &X11Stacking::occlusionChanged, &m_context, std::move(changed),
                         Qt::QueuedConnection);
}
