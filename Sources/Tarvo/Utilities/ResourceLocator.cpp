#include "Tarvo/Utilities/ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString& rootOverride()
{
    static QString root;
    return root;
}

bool hasScenes(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/Scenes")).isDir();
}

// "<prefix>/share/tarvo" for an executable in "<prefix>/bin" (the two
// folders as the build installs them).
QString installedRoot()
{
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (executable.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(executable).absolutePath() + QStringLiteral("/" TARVO_INSTALLED_ASSETS_FROM_BIN));
}

std::optional<QString> existing(const QString& relativePath)
{
    const QString path = ResourceLocator::root() + u'/' + relativePath;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

} // namespace

QString ResourceLocator::chooseRoot(const QString& installed, const QString& generated, const QString& source)
{
    if (hasScenes(installed))
        return installed;
    if (hasScenes(generated))
        return generated;
    return source;
}

QString ResourceLocator::root()
{
    QString& root = rootOverride();
    if (root.isEmpty())
        root = chooseRoot(installedRoot(), QStringLiteral(TARVO_GENERATED_ASSETS_DIR),
                          QStringLiteral(TARVO_SOURCE_ASSETS_DIR));
    return root;
}

bool ResourceLocator::runsInstalled()
{
    const QString installed = installedRoot();
    return !installed.isEmpty() && root() == installed;
}

void ResourceLocator::setRootForTesting(const QString& root)
{
    rootOverride() = root;
}

std::optional<QString> ResourceLocator::iconPath()
{
    return existing(QStringLiteral("AppIcon.png"));
}

std::optional<QString> ResourceLocator::particle(const QString& name)
{
    return existing(QStringLiteral("Particles/") + name + QStringLiteral(".png"));
}

std::optional<QString> ResourceLocator::sceneImage(const QString& name)
{
    return existing(QStringLiteral("Scenes/") + name + QStringLiteral(".jpg"));
}

std::optional<QString> ResourceLocator::sceneThumbnail(const QString& name)
{
    return existing(QStringLiteral("Scenes/thumbs/") + name + QStringLiteral(".jpg"));
}

std::optional<QString> ResourceLocator::audio(const QString& name)
{
    return existing(QStringLiteral("Audio/") + name + QStringLiteral(".wav"));
}

std::optional<QString> ResourceLocator::resource(const QString& relativePath)
{
    return existing(relativePath);
}
