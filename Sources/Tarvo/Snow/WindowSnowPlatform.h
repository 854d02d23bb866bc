#pragma once

#include "core/Point.h"
#include "core/Rect.h"
#include "core/WindowSnowGeometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWindow;
class X11Services;

// Everything the snow world reads of the desktop, in global y-up points and
// monotonic seconds: the system one (SystemSnowPlatform) asks X11 and Qt;
// tests hand in a fake.
class WindowSnowPlatform
{
public:
    struct Screen
    {
        Rect frame;
        // Frames per second of the screen's display (the snow samples at
        // its own rate whatever this is).
        double refreshRate = 60.0;
        // How far above the screen's bottom edge its work area begins: the
        // depth of a panel along the bottom. The ground and the toys stand
        // there.
        double floorBase = 0.0;
        // Device pixels per point on this screen, and its area in root
        // pixels (y down; empty when not known). Windows are placed on each
        // screen from their root pixels at its own scale
        // (WindowSnowGeometry::onScreen).
        double scale = 1.0;
        Rect pixels{};

        friend bool operator==(const Screen&, const Screen&) = default;
    };

    struct Pointer
    {
        Point location;
        bool leftButton = false;
        // Any button at all (the left one included).
        bool anyButton = false;
    };

    virtual ~WindowSnowPlatform() = default;

    // In the desktop's order (the primary screen need not be first).
    virtual std::vector<Screen> screens() const = 0;
    virtual double now() const = 0;
    virtual Pointer pointer() const = 0;
    // The user's windows stacked below `belowWindow` (one of our snow-cap
    // windows), front to back, classified (WindowSnowGeometry::classify).
    virtual std::vector<WindowSnowGeometry::Surface> windows(uint32_t belowWindow) = 0;
    // The dock or panel along a screen's bottom or side, if any.
    virtual std::optional<Rect> dockFrame(const std::vector<Rect>& screens) = 0;
    // Whether `window` (one of our surfaces) is kept off the screen: the
    // window layer took it off because nothing could see it there (a
    // full-screen window holds the screen), or it is held back because no
    // compositor runs to blend it. `changed` is called whenever that may have
    // changed.
    virtual bool isKeptOffScreen(const QWindow* /*window*/) const { return false; }
    virtual void onKeptOffScreenChanged(std::function<void()> /*changed*/) {}
    // The window layer's objects, handed to the snow's own windows (their
    // levels, whether a compositor runs); null off X11 and for a desktop
    // held in memory.
    virtual const X11Services* windowLayer() const { return nullptr; }
};
