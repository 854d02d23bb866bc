#include "Tarvo/Utilities/ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
QString besideExecutable()
{
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (executable.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(executable).absolutePath() + QStringLiteral("/" TARVO_INSTALLED_ASSETS_FROM_BIN));
}

// Where an installed copy keeps its resources: beside the executable; for a
// package build also below the prefix it was built for (the program started
// through a copy or hard link elsewhere).
QStringList installedRoots()
{
    QStringList roots;
    if (const QString beside = besideExecutable(); !beside.isEmpty())
        roots.append(beside);
#ifdef TARVO_PACKAGE_BUILD
    roots.append(QStringLiteral(TARVO_INSTALLED_ASSETS_DIR));
#endif
    return roots;
}

std::optional<QString> existing(const QString& relativePath)
{
    const QString path = ResourceLocator::root() + u'/' + relativePath;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

} // namespace

QString ResourceLocator::chooseRoot(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (hasScenes(candidate))
            return candidate;
    }
    return candidates.isEmpty() ? QString() : candidates.last();
}

QStringList ResourceLocator::candidateRoots()
{
    QStringList roots = installedRoots();
#ifndef TARVO_PACKAGE_BUILD
    // Other builds also run from their build tree: the resources they
    // generated, then the checkout's.
    roots.append(QStringLiteral(TARVO_GENERATED_ASSETS_DIR));
    roots.append(QStringLiteral(TARVO_SOURCE_ASSETS_DIR));
#endif
    return roots;
}

QString ResourceLocator::root()
{
    QString& root = rootOverride();
    if (root.isEmpty())
        root = chooseRoot(candidateRoots());
    return root;
}

bool ResourceLocator::runsInstalled()
{
    return installedRoots().contains(root());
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
