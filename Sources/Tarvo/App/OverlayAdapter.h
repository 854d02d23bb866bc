#pragma once

#include "Tarvo/App/OverlayDriver.h"
#include "Tarvo/Overlay/OverlayController.h"
#include "Tarvo/Overlay/SystemOverlayPlatform.h"

#include <memory>

// The desktop overlay's controller as the model drives it.
class OverlayAdapter final : public OverlayDriver
{
public:
    // `library` gives the scene windows their pictures; `x11`, the window
    // layer's objects, their places (null off X11); `scheduler` times them.
    OverlayAdapter(SceneLibrary& library, const X11Services* x11, Scheduler& scheduler)
        : m_platform(std::make_unique<SystemOverlayPlatform>(x11))
        , m_controller(std::make_unique<OverlayController>(*m_platform, library, scheduler))
    {
    }

    void apply(const OverlayState& state) override { m_controller->apply(state); }
    void rebuildWindows() override { m_controller->rebuildWindows(); }
    void shutdown() override { m_controller->shutdown(); }
    void pause() override { m_controller->pause(); }
    void resume() override { m_controller->resume(); }
    void setOnThunder(std::function<void()> onThunder) override { m_controller->setOnThunder(std::move(onThunder)); }

    OverlayController& controller() { return *m_controller; }

private:
    // Outlives the controller, which makes its windows.
    std::unique_ptr<SystemOverlayPlatform> m_platform;
    std::unique_ptr<OverlayController> m_controller;
};
