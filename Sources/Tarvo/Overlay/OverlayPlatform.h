#pragma once

#include "Tarvo/Overlay/OverlayScreen.h"
#include "platform/surfaces/OverlaySurface.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What the overlay controller needs of the desktop: the screens, windows at
// levels, and whether translucent windows show what lies below them. The
// real one (SystemOverlayPlatform) reads Qt's screens and makes
// OverlayWindows; tests hand in fake screens and windows.
class OverlayPlatform
{
public:
    virtual ~OverlayPlatform() = default;

    // The current screens, in the platform's order.
    virtual std::vector<OverlayScreen> screens() const = 0;
    // A full-screen window on `screen`, ordered out.
    virtual std::unique_ptr<OverlaySurface> makeSurface(const OverlayScreen& screen, int level,
                                                        const QString& title) = 0;
    // The level of the desktop picture, read each time a level is computed.
    virtual int desktopWindowLevel() const = 0;
    // False without a compositing manager: a transparent window would then
    // cover what lies below with black.
    virtual bool translucencyAvailable() const = 0;
    // Called when translucencyAvailable() changes (a compositor starts or stops).
    virtual void setOnTranslucencyChanged(std::function<void()> onChange) = 0;
};
