#include "platform/x11/X11OcclusionWatch.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11OwnSurfaces.h"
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

} // namespace

X11OcclusionWatch::X11OcclusionWatch(X11Display& display, X11WindowSnapshot& snapshot, const X11OwnSurfaces& own,
                                     QObject* parent)
    : QObject(parent)
    , m_display(&display)
    , m_snapshot(&snapshot)
    , m_own(&own)
{
    m_readTimer.setSingleShot(true);
    // Window managers change the list, the state and the geometry of a
    // window that goes full-screen in several steps: read once they are done.
    m_readTimer.setInterval(40);
    connect(&m_readTimer, &QTimer::timeout, this, &X11OcclusionWatch::refreshNow);
    // The window list, a window's state, place or size: what is seen.
    connect(m_snapshot, &X11WindowSnapshot::changed, this, &X11OcclusionWatch::scheduleRead);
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
    // Nobody sees a surface as long as it is hidden on every screen it
    // touches; one that touches none (a visitor still beyond the screen's
    // edge) is seen by nobody at all.
    if (m_screenRects.empty() || nativeRect.isEmpty())
        return {};
    ScreenVisibility seen{true, true};
    for (size_t i = 0; i < m_screenRects.size() && i < m_visibility.size(); ++i) {
        if (!m_screenRects[i].intersects(nativeRect))
            continue;
        seen.fullscreen = seen.fullscreen && m_visibility[i].fullscreen;
        seen.covered = seen.covered && m_visibility[i].covered;
    }
    return seen;
}

void X11OcclusionWatch::refreshNow()
{
    m_readTimer.stop();
    const X11Atoms& atoms = m_display->atoms();
    const X11WindowSnapshot::State& state = m_snapshot->current();

    // Our own surfaces behind windows may be ordinary managed windows kept
    // below the others (under KWin); they cover nothing of the user's.
    const QList<xcb_window_t> ownIds = m_own->ownWindows();
    const QSet<xcb_window_t> own(ownIds.begin(), ownIds.end());
    std::vector<OcclusionWindow> windows;
    windows.reserve(state.clients.size());
    for (const X11WindowSnapshot::Client& client : state.clients) {
        OcclusionWindow window;
        if (client.visible && client.frame) {
            window.client = *client.visible;
            window.frame = *client.frame;
        }
        window.fullscreen = client.hasState(atoms.netWmStateFullscreen);
        const bool ours = own.contains(client.id);
        window.desktop = !ours && client.viewable && client.hasType(atoms.netWmWindowTypeDesktop);
        window.ignored = ours || !client.viewable || window.client.isEmpty()
            || client.hasState(atoms.netWmStateHidden)
            || client.hasType(atoms.netWmWindowTypeDesktop) || client.hasType(atoms.netWmWindowTypeDock);
        windows.push_back(window);
    }

    std::vector<QRect> screenRects;
    std::vector<Rect> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screenRects.push_back(X11Monitors::nativeGeometry(screen, m_display));
        screens.push_back(toRect(screenRects.back()));
    }
    std::vector<ScreenVisibility> visibility = ScreenOcclusion::evaluate(screens, windows);
    if (screenRects == m_screenRects && visibility == m_visibility)
        return;
    m_screenRects = std::move(screenRects);
    m_visibility = std::move(visibility);
    Q_EMIT changed();
}
