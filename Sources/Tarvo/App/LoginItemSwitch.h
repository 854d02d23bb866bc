#pragma once

#include <QString>

// The system's login item as the settings observer keeps it in step.
class LoginItemSwitch
{
public:
    virtual ~LoginItemSwitch() = default;

    virtual bool isEnabled() const = 0;
    // False, with the reason in errorMessage, when registering or
    // unregistering failed; the caller says so.
    virtual bool set(bool enabled, QString* errorMessage = nullptr) = 0;

    // The XDG autostart entry of this application.
    static LoginItemSwitch& system();
};
