#pragma once

#include "Tarvo/App/WindowsDriver.h"

#include <memory>

class OnboardingWindowController;
class SettingsWindowController;

// The settings and onboarding windows of the running application: each
// controller is made on first use, for the model attached.
class AppWindows final : public WindowsDriver
{
public:
    AppWindows();
    ~AppWindows() override;

    void attach(AppModel& model) override;
    void prepareSettings() override;
    void prepareOnboarding() override;
    void showSettings(std::optional<SettingsSection> section) override;
    void showOnboarding() override;
    void closeOnboarding() override;

private:
    AppModel* m_model = nullptr;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    // Kept for the rest of the process once made.
    std::unique_ptr<SettingsWindowController> m_settings;
};
