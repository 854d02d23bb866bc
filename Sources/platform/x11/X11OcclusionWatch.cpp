#include "platform/x11/X11OcclusionWatch.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11PropertyBatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

namespace {

Rect toRect(const QRect& r)
{
    return Rect(r.x(), r.y(), r.width(), r.height());
}

QRect nativeGeometry(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return QRect(QPoint(int(logical.x() * ratio), int(logical.y() * ratio)),
        QSize(int(logical.width() * ratio), int(logical.height() * ratio)));
}

} // namespace

X11OcclusionWatch* X11OcclusionWatch::instance()
{
    static X11OcclusionWatch* watch = nullptr;
    if (!watch && X11Display::instance()) {
        watch = new X11OcclusionWatch;
        watch->setParent(X11Display::instance());
    }
    return watch;
}

X11OcclusionWatch::X11OcclusionWatch()
{
    m_readTimer.setSingleShot(true);
    // Window managers change the list, the state and the geometry of a
    // window that goes full-screen in several steps: read once they are done.
    m_readTimer.setInterval(40);
    connect(&m_readTimer, &QTimer::timeout, this, &X11OcclusionWatch::refreshNow);
    // The stacking list, the active window, the current workspace, the work
    // area: any of the root's properties may change what is seen.
    connect(X11Display::instance(), &X11Display::rootPropertyChanged, this, &X11OcclusionWatch::scheduleRead);
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] {
        watchScreens();
        scheduleRead();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11OcclusionWatch::scheduleRead);
    watchScreens();
    refreshNow();
}

X11OcclusionWatch::~X11OcclusionWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11OcclusionWatch::watchScreens()
{
    for (QScreen* screen : QGuiApplication::screens()) {
        connect(screen, &QScreen::geometryChanged, this, &X11OcclusionWatch::scheduleRead, Qt::UniqueConnection);
    }
}

void X11OcclusionWatch::scheduleRead()
{
    if (!m_readTimer.isActive())
        m_readTimer.start();
}

ScreenVisibility X11OcclusionWatch::visibilityAt(const QRect& nativeRect) const
{
    const QPoint centre = nativeRect.center();
    for (size_t i = 0; i < m_screenRects.size() && i < m_visibility.size(); ++i) {
        if (m_screenRects[i].contains(centre))
            return m_visibility[i];
    }
    return {};
}

void X11OcclusionWatch::selectClientEvents(const std::vector<xcb_window_t>& clients)
{
    X11Display* display = X11Display::instance();
    // Event masks are per client and per window: on our own windows this
    // would replace the mask Qt chose, so leave those alone.
    QSet<xcb_window_t> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle())
            own.insert(xcb_window_t(window->winId()));
    }
    QSet<xcb_window_t> current;
    for (xcb_window_t client : clients) {
        current.insert(client);
        if (m_selected.contains(client) || own.contains(client))
            continue;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(display->connection(), client, XCB_CW_EVENT_MASK, &mask);
        // The window may be gone already; that is no error worth a word.
        xcb_discard_reply(display->connection(), cookie.sequence);
    }
    // Windows that left the list are destroyed or withdrawn; forget them.
    m_selected = current;
}

void X11OcclusionWatch::refreshNow()
{
    m_readTimer.stop();
    X11Display* display = X11Display::instance();
    if (!display)
        return;
    xcb_connection_t* connection = display->connection();
    const X11Atoms& atoms = display->atoms();

    X11PropertyBatch listBatch(connection);
    const int listIndex = listBatch.add(display->root(), atoms.netClientListStacking, XCB_ATOM_WINDOW);
    listBatch.run();
    std::vector<xcb_window_t> clients;
    for (uint32_t id : listBatch.at(listIndex).values32())
        clients.push_back(id);
    selectClientEvents(clients);

    // Everything about every client in one round trip.
    X11PropertyBatch batch(connection);
    std::vector<int> stateIndex, typeIndex, extentsIndex;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    std::vector<xcb_translate_coordinates_cookie_t> originCookies;
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    for (xcb_window_t client : clients) {
        stateIndex.push_back(batch.add(client, atoms.netWmState, XCB_ATOM_ATOM, 32));
        typeIndex.push_back(batch.add(client, atoms.netWmWindowType, XCB_ATOM_ATOM, 16));
        extentsIndex.push_back(batch.add(client, atoms.netFrameExtents, XCB_ATOM_CARDINAL, 4));
        geometryCookies.push_back(xcb_get_geometry(connection, client));
        originCookies.push_back(xcb_translate_coordinates(connection, client, display->root(), 0, 0));
        attributeCookies.push_back(xcb_get_window_attributes(connection, client));
    }
    batch.run();

    std::vector<OcclusionWindow> windows;
    windows.reserve(clients.size());
    for (size_t i = 0; i < clients.size(); ++i) {
        OcclusionWindow window;
        bool viewable = false;
        if (auto* attributes = xcb_get_window_attributes_reply(connection, attributeCookies[i], nullptr)) {
            viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
        }
        QRect client;
        if (auto* geometry = xcb_get_geometry_reply(connection, geometryCookies[i], nullptr)) {
            client.setSize(QSize(geometry->width, geometry->height));
            std::free(geometry);
        }
        if (auto* origin = xcb_translate_coordinates_reply(connection, originCookies[i], nullptr)) {
            client.moveTopLeft(QPoint(origin->dst_x, origin->dst_y));
            std::free(origin);
        }
        const X11Property& state = batch.at(stateIndex[size_t(i)]);
        const X11Property& type = batch.at(typeIndex[size_t(i)]);
        const std::vector<uint32_t> extents = batch.at(extentsIndex[size_t(i)]).values32();
        QRect frame = client;
        if (extents.size() == 4)
            frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        window.client = toRect(client);
        window.frame = toRect(frame);
        window.fullscreen = state.contains32(atoms.netWmStateFullscreen);
        window.ignored = !viewable || client.isEmpty() || state.contains32(atoms.netWmStateHidden)
            || type.contains32(atoms.netWmWindowTypeDesktop) || type.contains32(atoms.netWmWindowTypeDock);
        windows.push_back(window);
    }

    std::vector<QRect> screenRects;
    std::vector<Rect> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screenRects.push_back(nativeGeometry(screen));
        screens.push_back(toRect(screenRects.back()));
    }
    std::vector<ScreenVisibility> visibility = ScreenOcclusion::evaluate(screens, windows);
    if (screenRects == m_screenRects && visibility == m_visibility)
        return;
    m_screenRects = std::move(screenRects);
    m_visibility = std::move(visibility);
    Q_EMIT changed();
}

bool X11OcclusionWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (m_selected.contains(property->window)
            && (property->atom == X11Display::instance()->atoms().netWmState
                || property->atom == X11Display::instance()->atoms().netFrameExtents))
            scheduleRead();
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (m_selected.contains(configure->window))
            scheduleRead();
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (m_selected.contains(map->window))
            scheduleRead();
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (m_selected.contains(unmap->window))
            scheduleRead();
        break;
    }
    default:
        break;
    }
    return false;
}
