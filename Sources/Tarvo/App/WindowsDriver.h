#pragma once

#include "Tarvo/App/SettingsSection.h"

#include <optional>

class AppModel;

// The settings and onboarding windows as the application model opens them.
// The real driver makes each window controller on first use and keeps it;
// the defaults do nothing.
class WindowsDriver
{
public:
    virtual ~WindowsDriver() = default;

    // The model the windows are made for, once it is built; before any
    // other call.
    virtual void attach(AppModel&) {}

    // Makes the window that is to open first, without showing it, so that
    // showing it later is quick: the settings window, else onboarding.
    virtual void prepareSettings() {}
    virtual void prepareOnboarding() {}

    // Shows the settings window on `section`, or on the pane shown last.
    virtual void showSettings(std::optional<SettingsSection>) {}
    // Shows the onboarding window, making it when there is none.
    virtual void showOnboarding() {}
    // Closes the onboarding window and drops it; a later showOnboarding()
    // makes a new one.
    virtual void closeOnboarding() {}
};
