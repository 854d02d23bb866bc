#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds the application's resource files under one root folder. Every lookup
// tests the file system again and gives a path only when the file exists.
class ResourceLocator
{
public:
    ResourceLocator() = delete;

    // The root, chosen once: the first of candidateRoots() that has "Scenes",
    // else the last of them.
    static QString root();
    // Where resources are looked for, in order: "<prefix>/share/tarvo" beside
    // the executable in "<prefix>/bin"; then, in a package build, the
    // share/tarvo of the prefix it was built for, and in other builds the
    // build tree's generated assets and the checkout's "assets". A package
    // build names no folder of the machine it was built on.
    static QStringList candidateRoots();
    // Whether the root is an installed folder, so this is an installed copy.
    static bool runsInstalled();
    // The choice itself, for given candidates.
    static QString chooseRoot(const QStringList& candidates);

    static std::optional<QString> iconPath();                                // "AppIcon.png"
    static std::optional<QString> particle(const QString& name);             // "Particles/<name>.png"
    static std::optional<QString> sceneImage(const QString& name);           // "Scenes/<name>.jpg"
    static std::optional<QString> sceneThumbnail(const QString& name);       // "Scenes/thumbs/<name>.jpg"
    static std::optional<QString> audio(const QString& name);                // "Audio/<name>.wav"
    static std::optional<QString> resource(const QString& relativePath);     // e.g. "Santa/flight.png"

    // Replaces the root (empty: choose again on next use).
    static void setRootForTesting(const QString& root);
};
