#pragma once

#include "Tarvo/App/SnowDriver.h"
#include "Tarvo/Snow/WindowSnowPlatform.h"

#include <memory>

class WindowSnowController;

// The application model's snow driver, carried out by the window snow
// controller.
class WindowSnowAdapter final : public SnowDriver
{
public:
    // Without a platform, the system one (X11 and Qt).
    explicit WindowSnowAdapter(std::unique_ptr<WindowSnowPlatform> platform);
    ~WindowSnowAdapter() override;

    WindowSnowController& controller() const { return *m_controller; }

    void setAvalancheEnabled(bool enabled) override;
    void setToyVisibility(bool plough, bool sled, bool trees, bool snowballs) override;
    void update(bool enabled, bool desktopOnly, EffectID effect, double intensity, bool reduceMotion) override;
    void refreshScreens() override;
    void setPaused(bool paused) override;
    void stopTimer() override;
    void closeWindows() override;

private:
    std::unique_ptr<WindowSnowController> m_controller;
};
