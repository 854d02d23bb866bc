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

SystemOverlayPlatform::SystemOverlayPlatform()
{
    ParticleArt::loadAhead();
}
SystemOverlayPlatform::~SystemOverlayPlatform() = default;

std::vector<OverlayScreen> SystemOverlayPlatform::screens() const
{
    std::vector<OverlayScreen> out;
    for (QScreen* screen : QGuiApplication::screens())
        out.push_back({DesktopCoordinates::fromQt(QRectF(X11Monitors::geometry(screen))), screen->devicePixelRatio(), screen});
    return out;
}

std::unique_ptr<OverlaySurface> SystemOverlayPlatform::makeSurface(const OverlayScreen& screen, int level,
                                                                   const QString& title)
{
    return std::make_unique<WindowOverlaySurface>(screen.screen, screen.frame, level, title);
}

int SystemOverlayPlatform::desktopWindowLevel() const
{
    return WindowLevel::desktop();
}

bool SystemOverlayPlatform::translucencyAvailable() const
{
    return OverlayWindow::translucencyAvailable();
}

void SystemOverlayPlatform::setOnTranslucencyChanged(std::function<void()> onChange)
{
    m_onTranslucencyChanged = std::move(onChange);
    X11Display* display = X11Display::instance();
    if (!display)
        return;
    QObject::disconnect(display, nullptr, &m_context, nullptr);
    QObject::connect(display, &X11Display::compositorChanged, &m_context, [this](bool) {
        if (m_onTranslucencyChanged)
            m_onTranslucencyChanged();
    });
}

OverlayPlatform& OverlayPlatform::system()
{
    static SystemOverlayPlatform platform;
    return platform;
}
