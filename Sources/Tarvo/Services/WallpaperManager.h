#pragma once

#include "Tarvo/Services/DesktopBackend.h"
#include "core/SceneID.h"

#include <QString>

#include <memory>
#include <optional>

class SettingsStore;

// Makes the current scene the desktop picture of every screen, after saving
// each screen's own picture in "WallpaperBackup" so the user can always go
// back. The map from screen key to saved file is the settings'
// wallpaperBackup; an entry, once made, is never replaced. An entry with an
// empty path records a screen that showed no picture at all.
class WallpaperManager
{
public:
    class WallpaperError
    {
    public:
        enum class Kind { setFailed, missingOriginal, noBackup, system };

        static WallpaperError setFailed(const QString& screenName) { return { Kind::setFailed, screenName }; }
        static WallpaperError missingOriginal(const QString& screenName) { return { Kind::missingOriginal, screenName }; }
        static WallpaperError noBackup() { return { Kind::noBackup, {} }; }
        // The desktop's own refusal, shown as it stands.
        static WallpaperError system(const QString& message) { return { Kind::system, message }; }

        Kind kind() const { return m_kind; }
        QString description() const;

    private:
        WallpaperError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
        Kind m_kind;
        QString m_text;
    };

    // With the backend for the running desktop and the backup folder in the
    // application-support folder.
    WallpaperManager();
    WallpaperManager(std::unique_ptr<DesktopBackend> backend, QString backupFolder);
    ~WallpaperManager();

    // Saves the picture of every screen without a backup; gives how many
    // pictures were saved by this call.
    int backupCurrentWallpapers(SettingsStore& store);
    // No value on success.
    std::optional<WallpaperError> setSceneWallpaper(SceneID scene, SettingsStore& store);
    std::optional<WallpaperError> restorePreviousWallpaper(SettingsStore& store);

    DesktopBackend& backend() { return *m_backend; }
    const QString& backupFolder() const { return m_backupFolder; }

    // A screen key as a safe part of a file name: only letters, digits, ".",
    // "_" and "-"; anything else is replaced and a short hash of the original
    // added, so distinct keys stay distinct.
    static QString fileKey(const QString& screenKey);
    // "wallpaper-" + fileKey + "." + extension ("png" when the picture has
    // none, or none that is plain letters and digits).
    static QString backupFileName(const QString& screenKey, const QString& picturePath);

private:
    bool isNotAFile(const DesktopBackend::Picture& picture) const;

    std::unique_ptr<DesktopBackend> m_backend;
    QString m_backupFolder;
};
