#pragma once

// The system's login item as the settings observer keeps it in step.
class LoginItemSwitch
{
public:
    virtual ~LoginItemSwitch() = default;

    virtual bool isEnabled() const = 0;
    // A failure is dropped: the next settings change tries again.
    virtual void set(bool enabled) = 0;

    // The XDG autostart entry of this application.
    static LoginItemSwitch& system();
};
