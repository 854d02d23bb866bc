#pragma once

#include <QString>

#include <optional>

// Finds the application's resource files under one root folder. Every lookup
// tests the file system again and gives a path only when the file exists.
class ResourceLocator
{
public:
    ResourceLocator() = delete;

    // The root, chosen once: the installed "<prefix>/share/tarvo" beside the
    // executable when it has "Scenes", else the build tree's generated assets
    // when they have "Scenes", else the checkout's "assets".
    static QString root();
    // Whether the root is the installed folder, so this is an installed copy.
    static bool runsInstalled();
    // The choice itself, for given candidates.
    static QString chooseRoot(const QString& installed, const QString& generated, const QString& source);

    static std::optional<QString> iconPath();                                // "AppIcon.png"
    static std::optional<QString> particle(const QString& name);             // "Particles/<name>.png"
    static std::optional<QString> sceneImage(const QString& name);           // "Scenes/<name>.jpg"
    static std::optional<QString> sceneThumbnail(const QString& name);       // "Scenes/thumbs/<name>.jpg"
    static std::optional<QString> audio(const QString& name);                // "Audio/<name>.wav"
    static std::optional<QString> resource(const QString& relativePath);     // e.g. "Santa/flight.png"

    // Replaces the root (empty: choose again on next use).
    static void setRootForTesting(const QString& root);
};
