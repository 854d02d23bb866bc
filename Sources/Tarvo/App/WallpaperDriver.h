#pragma once

#include "core/SceneID.h"

#include <QString>

#include <optional>

class SettingsStore;

// The desktop-picture commands as the application model calls them. Each
// failing command gives the message for the user; the defaults copy nothing
// and have nothing to restore.
class WallpaperDriver
{
public:
    virtual ~WallpaperDriver() = default;

    // The number of pictures copied by this call.
    virtual int backupCurrentWallpapers(SettingsStore&) { return 0; }
    // No value on success, else the failure's message.
    virtual std::optional<QString> setSceneWallpaper(SceneID, SettingsStore&)
    {
        return QStringLiteral("Your desktop could not set the wallpaper on this display.");
    }
    virtual std::optional<QString> restorePreviousWallpaper(SettingsStore&)
    {
        return QStringLiteral("There is no saved wallpaper to restore.");
    }
};
