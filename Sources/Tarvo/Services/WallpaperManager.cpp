#include "Tarvo/Services/WallpaperManager.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/DesktopTool.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/defaults/DefaultsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <filesystem>

namespace {

bool isSafeChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
        || c == QLatin1Char('-');
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), error)
        && !error;
}

bool sameFolder(const QString& file, const QString& folder)
{
    return sameFile(QFileInfo(file).absolutePath(), folder);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether two files hold the same bytes (sizes first, so that pictures of
// different sizes are never read).
bool sameContents(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    return first.isFile() && second.isFile() && first.size() == second.size() && contents(a) == contents(b);
}

// A settings record's wallpaperBackup object, from its stored form (the
// record's JSON text, or any other JSON value kept as it was).
QMap<QString, QString> backupEntries(const QJsonValue& stored)
{
    QJsonObject record = stored.toObject();
    if (stored.isString())
        record = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    QMap<QString, QString> entries;
    const QJsonObject map = record.value(QStringLiteral("wallpaperBackup")).toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().isString())
            entries.insert(it.key(), it.value().toString());
    }
    return entries;
}

} // namespace

QString WallpaperManager::WallpaperError::description() const
{
    switch (m_kind) {
    case Kind::setFailed:
        return QStringLiteral("Your desktop could not set the wallpaper on ") + m_text + QStringLiteral(".")
            + (m_reason.isEmpty() ? QString() : QLatin1Char(' ') + m_reason);
    case Kind::missingOriginal:
        return QStringLiteral("The current wallpaper on ") + m_text
            + QStringLiteral(" is no longer a file on disk. Tarvo will not replace it, because it could not be "
                             "restored. Set a normal image as wallpaper first.");
    case Kind::noPicture:
        return QStringLiteral("The background on ") + m_text
            + QStringLiteral(" is a plain colour without a picture, so Tarvo cannot save it. Tarvo will not replace "
                             "it, because it could not be restored. Set a picture as background first.");
    case Kind::noBackup:
        return QStringLiteral("There is no saved wallpaper to restore.");
    case Kind::backupNotRecorded:
        return QStringLiteral("Tarvo could not write its list of saved wallpapers, so your wallpaper was left as it is. "
                              "Check that your settings folder is writable and has free space.");
    case Kind::backupNotSaved:
        return QStringLiteral("Tarvo could not save a copy of your current wallpaper in ") + m_text
            + QStringLiteral(", so your wallpaper was left as it is. Check that this folder is writable and has free "
                             "space.");
    case Kind::unreadable:
        return QStringLiteral("Tarvo could not read your current wallpaper, so it was left as it is: ") + m_text;
    case Kind::system:
        return m_text;
    }
    return {};
}

WallpaperManager::WallpaperManager(std::unique_ptr<DesktopBackend> backend, const QString& dataFolder, DefaultsStore* defaults)
    : m_backend(std::move(backend))
    , m_backupFolder(dataFolder + QStringLiteral("/WallpaperBackup"))
    , m_sceneFolder(dataFolder + QStringLiteral("/Wallpaper"))
    , m_defaults(defaults)
{
}

WallpaperManager::~WallpaperManager() = default;

QString WallpaperManager::fileKey(const QString& screenKey)
{
    QString safe;
    safe.reserve(screenKey.size());
    bool changed = screenKey.isEmpty() || screenKey.startsWith(QLatin1Char('.'));
    for (QChar c : screenKey) {
        if (isSafeChar(c)) {
            safe += c;
        } else {
            safe += QLatin1Char('_');
            changed = true;
        }
    }
    if (safe.size() > 64) {
        safe.truncate(64);
        changed = true;
    }
    if (changed) {
        const QByteArray hash = QCryptographicHash::hash(screenKey.toUtf8(), QCryptographicHash::Sha256).toHex();
        safe += QLatin1Char('-') + QString::fromLatin1(hash.left(8));
    }
    return safe;
}

QString WallpaperManager::backupFileName(const QString& screenKey, const QString& picturePath)
{
    QString extension = QFileInfo(picturePath).suffix();
    const bool plain = !extension.isEmpty() && extension.size() <= 10
        && std::all_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
    if (!plain)
        extension = QStringLiteral("png");
    return QStringLiteral("wallpaper-") + fileKey(screenKey) + QLatin1Char('.') + extension;
}

bool WallpaperManager::isNotAFile(const Picture& picture) const
{
    switch (picture.kind) {
    case Picture::Kind::None:
        return false;
    case Picture::Kind::Other:
    case Picture::Kind::Unknown:
        return true;
    case Picture::Kind::File:
        return !QFileInfo(picture.path).isFile();
    }
    return true;
}

bool WallpaperManager::isOwnScene(const Place& place, const Picture& picture)
{
    if (picture.kind == Picture::Kind::File) {
        if (!QFileInfo(picture.path).isFile())
            return false;
        if (sameFolder(picture.path, m_sceneFolder))
            return true;
        // A scene picture itself, where a desktop was pointed at the folder
        // Tarvo runs from (as earlier versions did).
        const std::optional<SceneID> scene = SceneID::fromRawValue(QFileInfo(picture.path).completeBaseName());
        const std::optional<QString> resource = scene ? ResourceLocator::sceneImage(scene->rawValue()) : std::nullopt;
        return resource && sameContents(picture.path, *resource);
    }
    // A picture that is no file is Tarvo's when its pixels are those of one
    // of the scene pictures Tarvo has set.
    if (picture.kind != Picture::Kind::Other || !m_backend->canSnapshot())
        return false;
    const QFileInfoList scenes = QDir(m_sceneFolder).entryInfoList(QDir::Files);
    return std::any_of(scenes.cbegin(), scenes.cend(),
                       [&](const QFileInfo& scene) { return m_backend->shows(place, scene.absoluteFilePath()); });
}

bool WallpaperManager::showsOtherThan(const Place& place, const Picture& picture, const QString& saved)
{
    switch (picture.kind) {
    case Picture::Kind::Unknown:
        return false;
    case Picture::Kind::None:
        // A plain desktop where a picture was saved.
        return !saved.isEmpty();
    case Picture::Kind::File:
        // A file that has gone can no longer be saved; the entry stands. The
        // picture the copy was made of is the saved picture too.
        return QFileInfo(picture.path).isFile() && !sameFile(picture.path, saved)
            && !sameContents(picture.path, saved);
    case Picture::Kind::Other:
        // Told apart only where the desktop can compare what it shows (a
        // root pixmap); a root that shows no pixmap at all (a plain colour
        // set since) is not the saved copy either.
        return m_backend->canSnapshot() && (!QFileInfo(saved).isFile() || !m_backend->shows(place, saved));
    }
    return false;
}

void WallpaperManager::removeReplaced(const QString& old, const QMap<QString, QString>& map) const
{
    // Only a copy Tarvo made itself, and only once no entry names it.
    const QFileInfo file(old);
    if (old.isEmpty() || !file.isFile() || file.isSymLink() || !sameFolder(old, m_backupFolder)
        || !file.fileName().startsWith(QLatin1String("wallpaper-")))
        return;
    for (const QString& path : map) {
        if (!path.isEmpty() && sameFile(path, old))
            return;
    }
    QFile::remove(old);
}

std::optional<QString> WallpaperManager::entry(const QMap<QString, QString>& map, const Place& place)
{
    if (const auto it = map.constFind(place.key); it != map.constEnd())
        return *it;
    for (const QString& key : place.formerKeys) {
        if (const auto it = map.constFind(key); it != map.constEnd())
            return *it;
    }
    return std::nullopt;
}

std::optional<QString> WallpaperManager::save(const Place& place, const Picture& picture)
{
    const bool isFile = picture.kind == Picture::Kind::File;
    // A name nothing uses yet: an existing file may be the only copy of a
    // picture whose entry was lost, so it is never replaced.
    const QString name = backupFileName(place.key, isFile ? picture.path : QString());
    const QString stem = m_backupFolder + QLatin1Char('/') + QFileInfo(name).completeBaseName();
    const QString suffix = QLatin1Char('.') + QFileInfo(name).suffix();
    QString target = stem + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral("~%1").arg(n) + suffix;

    // Written beside the target first, so only a complete copy gets its name.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    const bool written = isFile ? QFile::copy(picture.path, part) : m_backend->snapshot(place, part);
    // A rename never replaces an existing file.
    if (!written || !QFile::rename(part, target)) {
        QFile::remove(part);
        return std::nullopt;
    }
    return target;
}

bool WallpaperManager::record(SettingsStore& store, const QMap<QString, QString>& entries)
{
    const bool written = store.updateConfirmed([&](SettingsData& data) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            data.wallpaperBackup.insert(it.key(), it.value());
    });
    m_unrecorded = !written;
    return written;
}

QMap<QString, QString> WallpaperManager::setAsideEntries(const QMap<QString, QString>& map) const
{
    QMap<QString, QString> found;
    if (!m_defaults)
        return found;
    // The set-aside records from the oldest, then the stored record itself
    // (still unreadable until the first write sets it aside); the first entry
    // for a key wins, as in the map, since it holds the earliest picture.
    QStringList keys{ SettingsStore::unreadableKey };
    for (int n = 2; m_defaults->contains(keys.last()); ++n)
        keys.append(SettingsStore::unreadableKey + QStringLiteral(".%1").arg(n));
    keys.append(SettingsStore::storageKey);
    for (const QString& key : keys) {
        const QMap<QString, QString> entries = backupEntries(m_defaults->value(key).value_or(QJsonValue()));
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // Only what can still be restored: a plain desktop, or a saved file.
            const bool usable = it.value().isEmpty() || (DesktopTool::isPlainAbsolutePath(it.value()) && QFileInfo(it.value()).isFile());
            if (usable && !map.contains(it.key()) && !found.contains(it.key()))
                found.insert(it.key(), it.value());
        }
    }
    return found;
}

bool WallpaperManager::takeBackSetAside(SettingsStore& store)
{
    const QMap<QString, QString> found = setAsideEntries(store.data().wallpaperBackup);
    return found.isEmpty() || record(store, found);
}

int WallpaperManager::backUp(SettingsStore& store, const QList<Place>& places)
{
    int count = 0;
    m_notSaved.clear();
    m_changedNotSaved.clear();
    takeBackSetAside(store);
    QDir().mkpath(m_backupFolder);
    for (const Place& place : places) {
        QMap<QString, QString> map = store.data().wallpaperBackup;
        const std::optional<QString> had = entry(map, place);
        if (had && !map.contains(place.key)) {
            // Saved by an earlier version under another key: the same picture.
            record(store, { { place.key, *had } });
        }
        const Picture picture = m_backend->current(place);
        if (picture.kind == Picture::Kind::Unknown || isOwnScene(place, picture))
            continue; // nothing known, or nothing of the user's, to save
        // A place with a saved picture is saved again only when it shows a
        // picture the user set since (the scene and the saved copy itself,
        // restored, are not): what is kept is what the user had last.
        if (had && !showsOtherThan(place, picture, *had))
            continue;
        std::optional<QString> saved;
        if (picture.kind == Picture::Kind::None) {
            // Nothing to copy, but remembered, so that a restore brings the
            // plain desktop back rather than leaving the scene behind.
            saved = QString();
        } else if (!isNotAFile(picture) && sameFolder(picture.path, m_backupFolder)) {
            // The desktop shows a copy saved earlier (restored, its entry
            // since lost): it is the saved picture itself.
            saved = QFileInfo(picture.path).absoluteFilePath();
        } else if (!isNotAFile(picture) || m_backend->canSnapshot()) {
            saved = save(place, picture);
            const QFileInfo folder(m_backupFolder);
            if (saved)
                ++count;
            else if (!folder.isDir() || !folder.isWritable())
                m_notSaved.insert(place.key); // the folder failed, not the picture
        }
        if (!saved) {
            // The user's latest picture could not be saved: the one saved
            // before is not it, so the place must not be replaced.
            if (had)
                m_changedNotSaved.insert(place.key);
            continue;
        }
        // The entry changes only once the new copy is on disk, and the copy
        // it named goes only once the new entry is.
        if (record(store, { { place.key, *saved } }) && had)
            removeReplaced(*had, store.data().wallpaperBackup);
    }
    return count;
}

int WallpaperManager::backupCurrentWallpapers(SettingsStore& store)
{
    return backUp(store, m_backend->places());
}

std::optional<QString> WallpaperManager::sceneCopy(SceneID scene, QString* error) const
{
    const std::optional<QString> resource = ResourceLocator::sceneImage(scene.rawValue());
    if (!resource)
        return std::nullopt;
    // The desktop keeps the path for good: a copy of ours, not a file in the
    // folder Tarvo happens to run from. One file per scene, so a desktop that
    // caches by path still sees a change of scene.
    const QString target = m_sceneFolder + QLatin1Char('/') + QFileInfo(*resource).fileName();
    const QByteArray bytes = contents(*resource);
    if (bytes.isEmpty())
        return std::nullopt;
    if (contents(target) == bytes)
        return target;
    QDir().mkpath(m_sceneFolder);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Tarvo could not copy the scene picture to ") + m_sceneFolder + QStringLiteral(": ")
                + file.errorString() + QStringLiteral(".");
        return std::nullopt;
    }
    return target;
}

std::optional<WallpaperManager::WallpaperError> WallpaperManager::setSceneWallpaper(SceneID scene, SettingsStore& store)
{
    // A picture that is not a file and has no saved copy must never be
    // replaced, and neither must one the desktop would not even tell.
    const QList<Place> places = m_backend->places();
    takeBackSetAside(store);
    for (const Place& place : places) {
        const Picture picture = m_backend->current(place);
        if (picture.kind == Picture::Kind::Unknown)
            return WallpaperError::unreadable(picture.error);
        if (isNotAFile(picture) && !m_backend->canSnapshot() && !entry(store.data().wallpaperBackup, place))
            return WallpaperError::missingOriginal(place.name);
    }

    backUp(store, places);
    // The desktop changes only once every entry is on disk: an entry kept in
    // memory alone is gone at the next start, and with it the saved picture.
    // Any later write of the record carries the earlier entries too.
    if (m_unrecorded && !record(store, {}))
        return WallpaperError::backupNotRecorded();

    for (const Place& place : places) {
        const std::optional<QString> saved = entry(store.data().wallpaperBackup, place);
        const bool ok = !m_changedNotSaved.contains(place.key)
            && (saved ? saved->isEmpty() || QFileInfo(*saved).isFile() : isOwnScene(place, m_backend->current(place)));
        if (!ok && m_notSaved.contains(place.key))
            return WallpaperError::backupNotSaved(m_backupFolder);
        // A background that is no file, on a desktop whose picture is
        // copied from the screen, had no picture to copy.
        if (!ok && m_backend->canSnapshot() && isNotAFile(m_backend->current(place)))
            return WallpaperError::noPicture(place.name);
        if (!ok)
            return WallpaperError::missingOriginal(place.name);
    }

    QString copyError;
    const std::optional<QString> picture = sceneCopy(scene, &copyError);
    if (!picture)
        return copyError.isEmpty() ? WallpaperError::setFailed(QStringLiteral("this display")) : WallpaperError::system(copyError);

    for (const Place& place : places) {
        QString error;
        if (!m_backend->setPicture(place, *picture, &error))
            return WallpaperError::setFailed(place.name, error);
    }
    return std::nullopt;
}

std::optional<WallpaperManager::WallpaperError> WallpaperManager::restorePreviousWallpaper(SettingsStore& store)
{
    takeBackSetAside(store);
    const QMap<QString, QString> backups = store.data().wallpaperBackup;
    if (backups.isEmpty())
        return WallpaperError::noBackup();
    int restored = 0;
    for (const Place& place : m_backend->places()) {
        const std::optional<QString> saved = entry(backups, place);
        if (!saved)
            continue;
        QString error;
        if (saved->isEmpty()) {
            if (!m_backend->clearPicture(place, &error))
                return WallpaperError::system(error);
        } else {
            if (!QFileInfo(*saved).isFile())
                continue;
            if (!m_backend->setPicture(place, *saved, &error))
                return WallpaperError::system(error);
        }
        ++restored;
    }
    if (restored == 0)
        return WallpaperError::noBackup();
    return std::nullopt;
}
