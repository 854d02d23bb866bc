#pragma once

#include <QString>

class LoginItem;

// Keeps the application's login item in step with a wish.
class LaunchAtLogin
{
public:
    LaunchAtLogin() = delete;

    // On: registers unless already enabled. Off: unregisters only when enabled.
    // False (with the reason) when registering or unregistering failed.
    static bool set(bool enabled, QString* errorMessage = nullptr);
    static bool set(LoginItem& item, bool enabled, QString* errorMessage = nullptr);
    static bool isEnabled();
};
