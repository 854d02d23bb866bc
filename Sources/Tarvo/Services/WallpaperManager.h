#pragma once

#include "Tarvo/Services/DesktopBackend.h"
#include "core/SceneID.h"

#include <QSet>
#include <QString>

#include <QMap>

#include <memory>
#include <optional>

class DefaultsStore;
class SettingsStore;

// Makes the current scene the desktop picture of every screen, after saving
// the picture of every place a set overwrites (each screen, workspace or
// light and dark style; see DesktopBackend::Place) in "WallpaperBackup" so
// the user can always go back. The map from place key to saved file is the
// settings' wallpaperBackup. What is saved is what the user had last: a
// place's entry is replaced only when the place shows a picture the user set
// since (neither Tarvo's scene nor the saved copy, restored), once the new
// copy is on disk; the copy it named then goes. No saved file is ever
// overwritten. An entry with an empty path records a place that showed no
// picture at all.
//
// The desktop is changed only once the map is on disk, and the desktop is
// pointed at Tarvo's own copy of the scene picture in "Wallpaper", which
// outlives the folder Tarvo runs from. Entries of a settings record that
// could not be read (and was set aside) are taken back into the map.
class WallpaperManager
{
public:
    class WallpaperError
    {
    public:
        enum class Kind {
            setFailed,
            missingOriginal,
            noPicture,
            noBackup,
            backupNotRecorded,
            backupNotSaved,
            unreadable,
            system
        };

        // The desktop refused the picture on the screen; its reason, when it
        // gave one, follows.
        static WallpaperError setFailed(const QString& screenName, const QString& reason = {})
        {
            return { Kind::setFailed, screenName, reason };
        }
        static WallpaperError missingOriginal(const QString& screenName) { return { Kind::missingOriginal, screenName }; }
        // The screen shows a background but no picture that could be saved
        // (a plain colour on the root window).
        static WallpaperError noPicture(const QString& screenName) { return { Kind::noPicture, screenName }; }
        static WallpaperError noBackup() { return { Kind::noBackup, {} }; }
        // The list of saved pictures could not be written to the settings.
        static WallpaperError backupNotRecorded() { return { Kind::backupNotRecorded, {} }; }
        // The copy of the current picture could not be written in the folder.
        static WallpaperError backupNotSaved(const QString& folder) { return { Kind::backupNotSaved, folder }; }
        // The desktop could not be asked for a picture; the reason as it stands.
        static WallpaperError unreadable(const QString& reason) { return { Kind::unreadable, reason }; }
        // The desktop's own refusal, shown as it stands.
        static WallpaperError system(const QString& message) { return { Kind::system, message }; }

        Kind kind() const { return m_kind; }
        QString description() const;

    private:
        WallpaperError(Kind kind, QString text, QString reason = {})
            : m_kind(kind), m_text(std::move(text)), m_reason(std::move(reason))
        {
        }
        Kind m_kind;
        QString m_text;
        QString m_reason;
    };

    // "WallpaperBackup" and "Wallpaper" go in dataFolder. The defaults, when
    // given, are those of the settings store, read for set-aside records.
    WallpaperManager(std::unique_ptr<DesktopBackend> backend, const QString& dataFolder, DefaultsStore* defaults = nullptr);
    ~WallpaperManager();

    // Saves the picture of every place without a backup, or whose picture
    // the user changed since it was saved; gives how many pictures were saved
    // by this call.
    int backupCurrentWallpapers(SettingsStore& store);
    // No value on success.
    std::optional<WallpaperError> setSceneWallpaper(SceneID scene, SettingsStore& store);
    std::optional<WallpaperError> restorePreviousWallpaper(SettingsStore& store);

    DesktopBackend& backend() { return *m_backend; }
    const QString& backupFolder() const { return m_backupFolder; }
    // Where the scene pictures the desktop is pointed at are kept.
    const QString& sceneFolder() const { return m_sceneFolder; }

    // A screen key as a safe part of a file name: only letters, digits, ".",
    // "_" and "-"; anything else is replaced and a short hash of the original
    // added, so distinct keys stay distinct.
    static QString fileKey(const QString& screenKey);
    // "wallpaper-" + fileKey + "." + extension ("png" when the picture has
    // none, or none that is plain letters and digits).
    static QString backupFileName(const QString& screenKey, const QString& picturePath);

private:
    using Place = DesktopBackend::Place;
    using Picture = DesktopBackend::Picture;

    // Gives how many pictures were saved.
    int backUp(SettingsStore& store, const QList<Place>& places);
    // Saves one place's picture under a file name nothing uses yet; gives the
    // saved file, or no value when nothing could be saved.
    std::optional<QString> save(const Place& place, const Picture& picture);
    // Adds entries to the map; false when the record could not be written.
    bool record(SettingsStore& store, const QMap<QString, QString>& entries);
    // The entries of set-aside settings records that the map lacks.
    QMap<QString, QString> setAsideEntries(const QMap<QString, QString>& map) const;
    bool takeBackSetAside(SettingsStore& store);
    // A place's entry, or an entry an earlier version made for it.
    static std::optional<QString> entry(const QMap<QString, QString>& map, const Place& place);
    bool isNotAFile(const Picture& picture) const;
    // Whether the place shows one of Tarvo's own scene pictures.
    bool isOwnScene(const Place& place, const Picture& picture);
    // Whether a place whose picture was saved as `saved` now shows another
    // of the user's: neither that copy (restored) nor a plain desktop where
    // a plain desktop was saved.
    bool showsOtherThan(const Place& place, const Picture& picture, const QString& saved);
    // Removes a copy whose entry was replaced, if Tarvo made it and no entry
    // of `map` still names it.
    void removeReplaced(const QString& old, const QMap<QString, QString>& map) const;
    std::optional<QString> sceneCopy(SceneID scene, QString* error) const;

    std::unique_ptr<DesktopBackend> m_backend;
    QString m_backupFolder;
    QString m_sceneFolder;
    DefaultsStore* m_defaults = nullptr;
    // A map entry was made but could not be written, so it lives only in
    // memory until a later write succeeds.
    bool m_unrecorded = false;
    // The places whose picture the last backup tried and failed to copy.
    QSet<QString> m_notSaved;
    // The places that show a picture the user set after theirs was saved,
    // which could not be saved in turn.
    QSet<QString> m_changedNotSaved;
};
