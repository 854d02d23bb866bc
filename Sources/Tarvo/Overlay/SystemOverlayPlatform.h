#pragma once

#include "Tarvo/Overlay/OverlayPlatform.h"
#include "platform/x11/X11Services.h"

#include <QObject>

// The desktop itself: Qt's screens, OverlayWindows, the X server's compositor
// state.
class SystemOverlayPlatform final : public OverlayPlatform
{
public:
    // `x11`: the window layer's objects, handed to every window made here;
    // null off X11.
    explicit SystemOverlayPlatform(const X11Services* x11);
    ~SystemOverlayPlatform() override;

    std::vector<OverlayScreen> screens() const override;
    std::unique_ptr<OverlaySurface> makeSurface(const OverlayScreen& screen, int level,
                                                const QString& title) override;
    int desktopWindowLevel() const override;
    bool translucencyAvailable() const override;
    void setOnTranslucencyChanged(std::function<void()> onChange) override;

private:
    X11Services m_x11;
    QObject m_context;
    std::function<void()> m_onTranslucencyChanged;
};
