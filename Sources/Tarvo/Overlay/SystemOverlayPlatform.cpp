/*
 * Connects the overlay to the real desktop by turning Qt's screens into overlay screens, making
 * window surfaces for them and reporting whether the desktop can blend translucent windows.
 * Everything that depends on X goes through one stored set of services, whose display is null off
 * X11.
 */
#include "Tarvo/Overlay/SystemOverlayPlatform.h"

#include "Tarvo/Overlay/ParticleArt.h"

#include "platform/surfaces/OverlayWindow.h"
#include "platform/surfaces/WindowOverlaySurface.h"

#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>

SystemOverlayPlatform::SystemOverlayPlatform(const X11Services* x11)
    : m_x11(x11 ? *x11 : X11Services())
{
    // Starts the particle pictures loading before any emitter asks for them.
    ParticleArt::loadAhead();
}
SystemOverlayPlatform::~SystemOverlayPlatform() = default;

std::vector<OverlayScreen> SystemOverlayPlatform::screens() const
{
    std::vector<OverlayScreen> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        out.push_back({DesktopCoordinates::fromQt(QRectF(X11Monitors::geometry(screen, m_x11.display))),
                       screen->devicePixelRatio(), screen});
    }
    return out;
}

std::unique_ptr<OverlaySurface> SystemOverlayPlatform::makeSurface(const OverlayScreen& screen, int level,
                                                                   const QString& title)
{
    // The surface gets the address of this object's own copy, so it doesn't depend on the
    // constructor's argument staying alive.
    return std::make_unique<WindowOverlaySurface>(screen.screen, screen.frame, level, title, &m_x11);
}

int SystemOverlayPlatform::desktopWindowLevel() const
{
    return WindowLevel::desktop();
}

bool SystemOverlayPlatform::translucencyAvailable() const
{
    // Without an X display there is no compositor to ask, so translucency counts as available.
    return !m_x11.display || m_x11.display->compositorActive();
}

void SystemOverlayPlatform::setOnTranslucencyChanged(std::function<void()> onChange)
{
    m_onTranslucencyChanged = std::move(onChange);
    X11Display* display = m_x11.display;
    if (!display)
        return;
    // Dropping the earlier connection first keeps a second call from making one change notify
    // twice.
    QObject::disconnect(display, nullptr, &m_context, nullptr);
    QObject::connect(display, &X11Display::compositorChanged, &m_context, [this](bool) {
        if (m_onTranslucencyChanged)
            m_onTranslucencyChanged();
    });
}
