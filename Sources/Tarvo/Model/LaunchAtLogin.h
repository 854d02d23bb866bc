#pragma once

#include <QString>

class LoginItem;

// Keeps the application's login item in step with a wish.
class LaunchAtLogin
{
public:
    LaunchAtLogin() = delete;

    // On: registers unless already enabled (an entry starting another copy
    // that is gone, or a build folder's copy when this one is installed, is
    // written again). Off: unregisters only when some entry would start.
    // False (with the reason) when registering or unregistering failed.
    static bool set(bool enabled, QString* errorMessage = nullptr);
    static bool set(LoginItem& item, bool enabled, QString* errorMessage = nullptr);
    static bool isEnabled();
};
