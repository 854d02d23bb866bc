#pragma once

#include "Tarvo/App/WallpaperDriver.h"

#include <memory>

class WallpaperManager;

// The desktop-picture manager as the model's wallpaper commands call it;
// its failures become their messages.
class WallpaperManagerDriver final : public WallpaperDriver
{
public:
    explicit WallpaperManagerDriver(std::unique_ptr<WallpaperManager> manager);
    ~WallpaperManagerDriver() override;

    int backupCurrentWallpapers(SettingsStore& store) override;
    std::optional<QString> setSceneWallpaper(SceneID scene, SettingsStore& store) override;
    std::optional<QString> restorePreviousWallpaper(SettingsStore& store) override;

private:
    std::unique_ptr<WallpaperManager> m_manager;
};
