#pragma once

#include "Tarvo/Overlay/BoundedImageCache.h"

#include "core/SceneID.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

// The one shared loader and cache of scene pictures and their thumbnails
// (the scene windows, the menu's header, the scene cards). Keyed by the
// scene's identifier. Failures are not remembered: a missing or unreadable
// file is looked up again on the next call.
//
// A full picture takes 20-200 ms to decode, so the scene windows ask for it
// with requestImage(): the file is decoded on the thread pool and
// imageDecoded() brings it back on the GUI thread, after it entered the
// cache. The cache itself is used on the GUI thread only.
class SceneLibrary : public QObject
{
    Q_OBJECT

public:
    static SceneLibrary& shared();

    static constexpr int ImageCountLimit = 2;
    static constexpr qint64 ImageCostLimit = 32 * 1024 * 1024;
    static constexpr int ThumbnailCountLimit = 35;
    static constexpr qint64 ThumbnailCostLimit = 12 * 1024 * 1024;
    // A thumbnail file larger than this (either side, pixels) is decoded
    // scaled down, so one oversized file cannot crowd out the others.
    static constexpr int ThumbnailMaxSide = 640;

    // Decodes at once when the picture is not cached; a decode of it already
    // running on the pool is waited for rather than repeated.
    std::optional<QImage> image(SceneID scene);
    std::optional<QImage> thumbnail(SceneID scene);

    // The picture when the cache holds it, without decoding anything.
    std::optional<QImage> cachedImage(SceneID scene);
    // Starts decoding the picture on the thread pool unless it is cached or
    // already being decoded; imageDecoded() follows either way (at once for
    // a cached picture).
    void requestImage(SceneID scene);
    // Decodes running on the pool.
    int decodesInFlight() const { return int(m_inFlight.size()); }

    // Decodes a picture file at once (not at its first draw); a thumbnail
    // decode is scaled down to fit `maxSide` when given.
    static std::optional<QImage> decode(const QString& path, std::optional<int> maxSide = std::nullopt);

    const BoundedImageCache& imageCache() const { return m_cache; }
    const BoundedImageCache& thumbnailCache() const { return m_thumbnailCache; }
    void removeAllForTesting();

Q_SIGNALS:
    // On the GUI thread; a null picture when the file is missing or
    // unreadable.
    void imageDecoded(SceneID scene, const QImage& picture);

private:
    SceneLibrary();

    struct Decode
    {
        QFuture<std::optional<QImage>> future;
        quint64 id = 0;
    };

    // Takes a finished decode's result into the cache and announces it,
    // once per decode.
    std::optional<QImage> finish(SceneID scene, quint64 id, const std::optional<QImage>& picture);

    BoundedImageCache m_cache;
    BoundedImageCache m_thumbnailCache;
    QHash<QString, Decode> m_inFlight;
    quint64 m_nextDecode = 0;
};
