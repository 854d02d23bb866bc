/*
 * Wraps one OverlayWindow that it owns and forwards title, level, ordering, frame interval and
 * root layer straight to it, so that state lives in the window alone. Only the resize callback is
 * kept here. The window's size signals, connected in the constructor, bring each change to that
 * callback.
 */
#include "Tarvo/Overlay/WindowOverlaySurface.h"

#include "Tarvo/Overlay/OverlayWindow.h"

WindowOverlaySurface::WindowOverlaySurface(QScreen* screen, const QRectF& frame, int level, const QString& title)
    : m_window(std::make_unique<OverlayWindow>(frame, screen, level))
{
    m_window->setTitle(title);
    auto resized = [this] {
        if (m_onResize)
            m_onResize(size());
    };
    // Width and height signal separately, so a resize that changes both runs the callback twice.
    // The callback is looked up at each signal, so it can be set or replaced at any time.
    QObject::connect(m_window.get(), &QWindow::widthChanged, m_window.get(), resized);
    QObject::connect(m_window.get(), &QWindow::heightChanged, m_window.get(), resized);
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
    return QSizeF(m_window->width(), m_window->height());
}

void WindowOverlaySurface::setOnResize(std::function<void(QSizeF)> onResize)
{
    m_onResize = std::move(onResize);
}
