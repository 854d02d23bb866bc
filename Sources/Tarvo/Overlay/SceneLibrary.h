#pragma once

#include "Tarvo/Overlay/BoundedImageCache.h"

#include "core/SceneID.h"

#include <QImage>
#include <QString>

#include <optional>

// The one shared loader and cache of scene pictures and their thumbnails
// (the scene windows, the menu's header, the scene cards). Keyed by the
// scene's identifier. Failures are not remembered: a missing or unreadable
// file is looked up again on the next call.
class SceneLibrary
{
public:
    static SceneLibrary& shared();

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

    const BoundedImageCache& imageCache() const { return m_cache; }
    const BoundedImageCache& thumbnailCache() const { return m_thumbnailCache; }
    void removeAllForTesting();

private:
    SceneLibrary();

    BoundedImageCache m_cache;
    BoundedImageCache m_thumbnailCache;
};
