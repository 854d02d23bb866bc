#pragma once

#include "core/EffectID.h"

// What the application model asks of the snow world (snow on windows, the
// dock or panel and the ground, and the winter toys). The defaults do nothing.
class SnowDriver
{
public:
    virtual ~SnowDriver() = default;

    // A different value cancels a running avalanche (the controller's own rule).
    virtual void setAvalancheEnabled(bool) {}
    // Does nothing when the four flags equal the ones given last.
    virtual void setToyVisibility(bool /*plough*/, bool /*sled*/, bool /*trees*/, bool /*snowballs*/) {}
    virtual void update(bool /*enabled*/, bool /*desktopOnly*/, EffectID /*effect*/, double /*intensity*/,
                        bool /*reduceMotion*/)
    {
    }
    virtual void refreshScreens() {}
    virtual void setPaused(bool) {}
    virtual void stopTimer() {}
    virtual void closeWindows() {}
};
