#include "platform/x11/X11OcclusionWatch.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWindow>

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
    // The window list, a window's state, place or size: what is seen.
    connect(X11WindowSnapshot::instance(), &X11WindowSnapshot::changed, this, &X11OcclusionWatch::scheduleRead);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] {
        watchScreens();
        scheduleRead();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11OcclusionWatch::scheduleRead);
    watchScreens();
    refreshNow();
}

X11OcclusionWatch::~X11OcclusionWatch() = default;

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

void X11OcclusionWatch::refreshNow()
{
    m_readTimer.stop();
    X11WindowSnapshot* snapshot = X11WindowSnapshot::instance();
    if (!snapshot)
        return;
    const X11Atoms& atoms = X11Display::instance()->atoms();
    const X11WindowSnapshot::State& state = snapshot->current();

    // Our own surfaces behind windows may be ordinary managed windows kept
    // below the others (under KWin); they cover nothing of the user's.
    QSet<xcb_window_t> own;
    if (X11Stacking* stacking = X11Stacking::existing()) {
        const QList<xcb_window_t> ids = stacking->ownWindows();
        own = QSet<xcb_window_t>(ids.begin(), ids.end());
    }
    std::vector<OcclusionWindow> windows;
    windows.reserve(state.clients.size());
    for (const X11WindowSnapshot::Client& client : state.clients) {
        OcclusionWindow window;
        if (client.visible && client.frame) {
            window.client = *client.visible;
            window.frame = *client.frame;
        }
        window.fullscreen = client.hasState(atoms.netWmStateFullscreen);
        window.ignored = own.contains(client.id) || !client.viewable || window.client.isEmpty()
            || client.hasState(atoms.netWmStateHidden)
            || client.hasType(atoms.netWmWindowTypeDesktop) || client.hasType(atoms.netWmWindowTypeDock);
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
