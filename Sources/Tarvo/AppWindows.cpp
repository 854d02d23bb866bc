#include "Tarvo/AppWindows.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Onboarding/OnboardingWindowController.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"

AppWindows::AppWindows() = default;

AppWindows::~AppWindows() = default;

void AppWindows::attach(AppModel& model)
{
    m_model = &model;
}

void AppWindows::prepareSettings()
{
    if (m_model && !m_settings)
        m_settings = std::make_unique<SettingsWindowController>(*m_model);
}

void AppWindows::prepareOnboarding()
{
    if (m_model && !m_onboarding)
        m_onboarding = std::make_unique<OnboardingWindowController>(*m_model);
}

void AppWindows::showSettings(std::optional<SettingsSection> section)
{
    prepareSettings();
    if (m_settings)
        m_settings->show(section);
}

void AppWindows::showOnboarding()
{
    prepareOnboarding();
    if (m_onboarding)
        m_onboarding->show();
}

void AppWindows::closeOnboarding()
{
    // The controller hands its window to the event loop to delete, so this
    // is safe from inside the window's own button press.
    m_onboarding.reset();
}
