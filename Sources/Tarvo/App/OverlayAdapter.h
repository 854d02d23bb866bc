#pragma once

#include "Tarvo/App/OverlayDriver.h"
#include "Tarvo/Overlay/OverlayController.h"

#include <memory>

// The desktop overlay's controller as the model drives it.
class OverlayAdapter final : public OverlayDriver
{
public:
    // `library` gives the scene windows their pictures.
    explicit OverlayAdapter(SceneLibrary& library)
        : m_controller(std::make_unique<OverlayController>(OverlayPlatform::system(), Scheduler::system(), &library))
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
    std::unique_ptr<OverlayController> m_controller;
};
