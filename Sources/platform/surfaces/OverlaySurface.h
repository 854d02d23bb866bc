#pragma once

#include "platform/layers/Layer.h"

#include <QSizeF>
#include <QString>

#include <functional>

// One full-screen overlay window as the controller uses it: a layer tree at a
// window level, ordered in and out. The real one is an OverlayWindow; tests
// hand in fakes.
class OverlaySurface
{
public:
    virtual ~OverlaySurface() = default;

    virtual QString title() const = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isOrderedIn() const = 0;

    // Seconds between animation frames while something moves.
    virtual void setFrameInterval(double seconds) = 0;

    // The content's root layer, in the window's own y-up points.
    virtual LayerPtr rootLayer() const = 0;
    virtual QSizeF size() const = 0;
    // Called with the new size (points) whenever the window is resized.
    virtual void setOnResize(std::function<void(QSizeF)> onResize) = 0;
};
