#include "Tarvo/Services/WallpaperManager.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

QString WallpaperManager::WallpaperError::description() const
{
    switch (m_kind) {
    case Kind::setFailed:
        return QStringLiteral("Your desktop could not set the wallpaper on ") + m_text + QStringLiteral(".");
    case Kind::missingOriginal:
        return QStringLiteral("The current wallpaper on ") + m_text
            + QStringLiteral(" is no longer a file on disk. Tarvo will not replace it, because it could not be "
                             "restored. Set a normal image as wallpaper first.");
    case Kind::noBackup:
        return QStringLiteral("There is no saved wallpaper to restore.");
    case Kind::system:
        return m_text;
    }
    return {};
}

WallpaperManager::WallpaperManager()
    : WallpaperManager(DesktopBackend::forRunningDesktop(),
                       AppConfig::appSupportDirectory() + QStringLiteral("/WallpaperBackup"))
{
}

WallpaperManager::WallpaperManager(std::unique_ptr<DesktopBackend> backend, QString backupFolder)
    : m_backend(std::move(backend))
    , m_backupFolder(std::move(backupFolder))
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

bool WallpaperManager::isNotAFile(const DesktopBackend::Picture& picture) const
{
    switch (picture.kind) {
    case DesktopBackend::Picture::Kind::None:
        return false;
    case DesktopBackend::Picture::Kind::Other:
        return true;
    case DesktopBackend::Picture::Kind::File:
        return !QFileInfo(picture.path).isFile();
    }
    return true;
}

int WallpaperManager::backupCurrentWallpapers(SettingsStore& store)
{
    QDir().mkpath(m_backupFolder);
    int count = 0;
    for (const WallpaperScreen& screen : m_backend->screens()) {
        if (store.data().wallpaperBackup.contains(screen.key))
            continue;
        const DesktopBackend::Picture picture = m_backend->current(screen);
        QString saved;
        if (picture.kind == DesktopBackend::Picture::Kind::None) {
            // Nothing to copy, but remembered, so that a restore brings the
            // plain desktop back rather than leaving the scene behind.
            store.update([&](SettingsData& data) { data.wallpaperBackup.insert(screen.key, QString()); });
            continue;
        }
        if (isNotAFile(picture)) {
            if (!m_backend->canSnapshot())
                continue;
            const QString target = m_backupFolder + QLatin1Char('/') + backupFileName(screen.key, QString());
            const QString part = target + QStringLiteral(".part");
            QFile::remove(part);
            if (!m_backend->snapshot(screen, part))
                continue;
            QFile::remove(target);
            if (!QFile::rename(part, target)) {
                QFile::remove(part);
                continue;
            }
            saved = target;
        } else {
            const QString target = m_backupFolder + QLatin1Char('/') + backupFileName(screen.key, picture.path);
            if (QFileInfo::exists(target) && sameFile(target, picture.path)) {
                // The desktop shows our own earlier copy (a restore whose
                // entry was lost): it is the only saved copy, keep it.
                saved = target;
            } else {
                // Copy beside the target first, so a leftover is replaced only
                // by a complete copy.
                const QString part = target + QStringLiteral(".part");
                QFile::remove(part);
                if (!QFile::copy(picture.path, part))
                    continue;
                QFile::remove(target);
                if (!QFile::rename(part, target)) {
                    QFile::remove(part);
                    continue;
                }
                saved = target;
            }
        }
        store.update([&](SettingsData& data) { data.wallpaperBackup.insert(screen.key, saved); });
        ++count;
    }
    return count;
}

std::optional<WallpaperManager::WallpaperError> WallpaperManager::setSceneWallpaper(SceneID scene, SettingsStore& store)
{
    // A picture that is not a file and has no saved copy must never be replaced.
    for (const WallpaperScreen& screen : m_backend->screens()) {
        if (isNotAFile(m_backend->current(screen)) && !m_backend->canSnapshot()
            && !store.data().wallpaperBackup.contains(screen.key))
            return WallpaperError::missingOriginal(screen.name);
    }

    backupCurrentWallpapers(store);

    const QList<WallpaperScreen> screens = m_backend->screens();
    for (const WallpaperScreen& screen : screens) {
        const auto entry = store.data().wallpaperBackup.constFind(screen.key);
        const bool saved = entry != store.data().wallpaperBackup.constEnd()
            && (entry->isEmpty() || QFileInfo(*entry).isFile());
        if (!saved)
            return WallpaperError::missingOriginal(screen.name);
    }

    const std::optional<QString> picture = ResourceLocator::sceneImage(scene.rawValue());
    if (!picture)
        return WallpaperError::setFailed(QStringLiteral("this display"));

    for (const WallpaperScreen& screen : screens) {
        QString error;
        if (!m_backend->setPicture(screen, QFileInfo(*picture).absoluteFilePath(), &error))
            return WallpaperError::setFailed(screen.name);
    }
    return std::nullopt;
}

std::optional<WallpaperManager::WallpaperError> WallpaperManager::restorePreviousWallpaper(SettingsStore& store)
{
    const QMap<QString, QString> backups = store.data().wallpaperBackup;
    if (backups.isEmpty())
        return WallpaperError::noBackup();
    int restored = 0;
    for (const WallpaperScreen& screen : m_backend->screens()) {
        const auto entry = backups.constFind(screen.key);
        if (entry == backups.constEnd())
            continue;
        QString error;
        if (entry->isEmpty()) {
            if (!m_backend->clearPicture(screen, &error))
                return WallpaperError::system(error);
        } else {
            if (!QFileInfo(*entry).isFile())
                continue;
            if (!m_backend->setPicture(screen, *entry, &error))
                return WallpaperError::system(error);
        }
        ++restored;
    }
    if (restored == 0)
        return WallpaperError::noBackup();
    return std::nullopt;
}
