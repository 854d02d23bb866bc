#pragma once

#include "Tarvo/Overlay/OverlayPlatform.h"

#include <QObject>

// The desktop itself: Qt's screens, OverlayWindows, the X server's compositor
// state.
class SystemOverlayPlatform final : public OverlayPlatform
{
public:
    SystemOverlayPlatform();
    ~SystemOverlayPlatform() override;

    std::vector<OverlayScreen> screens() const override;
    std::unique_ptr<OverlaySurface> makeSurface(const OverlayScreen& screen, int level,
                                                const QString& title) override;
    int desktopWindowLevel() const override;
    bool translucencyAvailable() const override;
    void setOnTranslucencyChanged(std::function<void()> onChange) override;

private:
    QObject m_context;
    std::function<void()> m_onTranslucencyChanged;
};
