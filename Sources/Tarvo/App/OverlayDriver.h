#pragma once

#include "core/OverlayState.h"

#include <functional>

// What the application model asks of the desktop overlay (the scene and
// weather windows of every screen). The defaults do nothing, so the model
// runs before the overlay exists.
class OverlayDriver
{
public:
    virtual ~OverlayDriver() = default;

    virtual void apply(const OverlayState&) {}
    virtual void rebuildWindows() {}
    virtual void shutdown() {}
    // Freeze the layers and order the windows out; resume reverses it.
    virtual void pause() {}
    virtual void resume() {}
    // Called on each lightning strike of the storm effect.
    virtual void setOnThunder(std::function<void()>) {}
};
