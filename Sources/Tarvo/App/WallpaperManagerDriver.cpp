/*
 * Forwards the wallpaper commands to the manager it owns and turns an error object into the text
 * the model expects. An empty optional means success on both sides.
 */
#include "Tarvo/App/WallpaperManagerDriver.h"

#include "Tarvo/Services/WallpaperManager.h"

WallpaperManagerDriver::WallpaperManagerDriver(std::unique_ptr<WallpaperManager> manager)
    : m_manager(std::move(manager))
{
}

// The manager's full type is needed here to delete it through unique_ptr.
WallpaperManagerDriver::~WallpaperManagerDriver() = default;

int WallpaperManagerDriver::backupCurrentWallpapers(SettingsStore& store)
{
    return m_manager->backupCurrentWallpapers(store);
}

std::optional<QString> WallpaperManagerDriver::setSceneWallpaper(SceneID scene, SettingsStore& store)
{
    // The error is tested and described within one statement, so only its text leaves this method.
    if (const auto error = m_manager->setSceneWallpaper(scene, store))
        return error->description();
    return std::nullopt;
}

std::optional<QString> WallpaperManagerDriver::restorePreviousWallpaper(SettingsStore& store)
{
    if (const auto error = m_manager->restorePreviousWallpaper(store))
        return error->description();
    return std::nullopt;
}
