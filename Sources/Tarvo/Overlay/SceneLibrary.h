#pragma once

#include "Tarvo/Overlay/BoundedImageCache.h"

#include "core/SceneID.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The one shared loader and cache of scene pictures and their thumbnails
// (the scene windows, the menu's header, the scene cards). Keyed by the
// scene's identifier. Failures are not remembered: a missing or unreadable
// file is looked up again on the next call.
//
// A full picture takes tens to hundreds of milliseconds to decode, too long
// for the GUI thread once the desktop runs: the scene windows ask for their
// picture already fitted to the screen with fittedImage(), which decodes and
// fits it on the thread pool and keeps nothing, so only the fitted picture
// stays in memory, held by the window that shows it.
//
// The application builds one in AppWiring and hands it to the scene windows,
// the welcome window and the menu's header; tests and demos build their own.
class SceneLibrary
{
public:
    SceneLibrary();
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    static constexpr int ImageCountLimit = 2;
    static constexpr qint64 ImageCostLimit = 32 * 1024 * 1024;
    static constexpr int ThumbnailCountLimit = 35;
    static constexpr qint64 ThumbnailCostLimit = 12 * 1024 * 1024;
    // A thumbnail file larger than this (either side, pixels) is decoded
    // scaled down, so one oversized file cannot crowd out the others.
    static constexpr int ThumbnailMaxSide = 640;

    std::optional<QImage> image(SceneID scene);
    std::optional<QImage> thumbnail(SceneID scene);

    // Decodes a picture file at once (not at its first draw); a thumbnail
    // decode is scaled down to fit `maxSide` when given.
    static std::optional<QImage> decode(const QString& path, std::optional<int> maxSide = std::nullopt);

    // Decodes `scene`'s picture on the thread pool and fits it to cover
    // `pixels` (see fitted()). The future holds the picture, a null one when
    // the file is missing or cannot be decoded. Not cached.
    QFuture<QImage> fittedImage(SceneID scene, const QSize& pixels);
    // `picture` scaled to cover `pixels` and cropped to it, centred; any thread.
    static QImage fitted(const QImage& picture, const QSize& pixels);

    // Runs on the pool thread with the file's path before each
    // fittedImage() decode (tests hold decodes back with it); empty: none.
    static void setDecodeGateForTesting(std::function<void(const QString&)> gate);

    const BoundedImageCache& imageCache() const { return m_cache; }
    const BoundedImageCache& thumbnailCache() const { return m_thumbnailCache; }
    void removeAllForTesting();

private:
    BoundedImageCache m_cache;
    BoundedImageCache m_thumbnailCache;
};
