#include "platform/surfaces/WindowOverlaySurface.h"

#include "platform/surfaces/OverlayWindow.h"

#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11OcclusionWatch.h"

WindowOverlaySurface::WindowOverlaySurface(QScreen* screen, const QRectF& frame, int level, const QString& title,
                                           const X11Services* x11)
    : m_occlusion(x11 ? x11->occlusion : nullptr)
    , m_window(std::make_unique<OverlayWindow>(frame, screen, level, x11))
{
    m_window->setTitle(title);
    auto resized = [this] {
        if (m_onResize)
            m_onResize(size());
    };
    QObject::connect(m_window.get(), &QWindow::widthChanged, m_window.get(), resized);
    QObject::connect(m_window.get(), &QWindow::heightChanged, m_window.get(), resized);
    // The window layer takes the surfaces in front of or behind the user's
    // windows off the screen when nothing can see them. The scene window is
    // the window manager's to map, so while the user's windows hide its
    // whole screen it stays mapped and only stops painting.
    if (X11OcclusionWatch* watch = m_occlusion) {
        QObject::connect(watch, &X11OcclusionWatch::changed, m_window.get(), [this] { updateSceneVisibility(); });
        QObject::connect(m_window.get(), &QWindow::visibleChanged, m_window.get(), [this] { updateSceneVisibility(); });
    }
}

void WindowOverlaySurface::updateSceneVisibility()
{
    X11OcclusionWatch* watch = m_occlusion;
    OverlayWindow* window = m_window.get();
    if (!watch || WindowLevel::band(window->level()) != WindowLevel::Band::Desktop)
        return;
    // The layer time runs on; uncovered, the next frame shows the present.
    window->setObscured(watch->visibilityAt(DesktopCoordinates::qtToNative(window->geometry())).covered);
}

WindowOverlaySurface::~WindowOverlaySurface()
{
    m_window->orderOut();
}

QString WindowOverlaySurface::title() const
{
    return m_window->title();
}

int WindowOverlaySurface::level() const
{
    return m_window->level();
}

void WindowOverlaySurface::setLevel(int level)
{
    m_window->setLevel(level);
}

void WindowOverlaySurface::orderFront()
{
    m_window->orderFront();
}

void WindowOverlaySurface::orderOut()
{
    m_window->orderOut();
}

bool WindowOverlaySurface::isOrderedIn() const
{
    return m_window->isOrderedIn();
}

void WindowOverlaySurface::setFrameInterval(double seconds)
{
    m_window->layerHost().setFrameInterval(seconds);
}

LayerPtr WindowOverlaySurface::rootLayer() const
{
    return m_window->rootLayer();
}

QSizeF WindowOverlaySurface::size() const
{
    return m_window->contentSize();
}

void WindowOverlaySurface::setOnResize(std::function<void(QSizeF)> onResize)
{
    m_onResize = std::move(onResize);
}
