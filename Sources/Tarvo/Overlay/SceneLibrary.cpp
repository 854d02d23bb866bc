#include "Tarvo/Overlay/SceneLibrary.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

SceneLibrary::SceneLibrary()
    : m_cache(ImageCountLimit, ImageCostLimit)
    , m_thumbnailCache(ThumbnailCountLimit, ThumbnailCostLimit)
{
}

SceneLibrary& SceneLibrary::shared()
{
    static SceneLibrary library;
    return library;
}

std::optional<QImage> SceneLibrary::decode(const QString& path, std::optional<int> maxSide)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    if (maxSide) {
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > *maxSide || size.height() > *maxSide))
            reader.setScaledSize(size.scaled(*maxSide, *maxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // The formats the painter blends fastest, opaque pictures without alpha.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    return image;
}

std::optional<QImage> SceneLibrary::cachedImage(SceneID scene)
{
    return m_cache.object(scene.rawValue());
}

std::optional<QImage> SceneLibrary::image(SceneID scene)
{
    const QString key = scene.rawValue();
    if (std::optional<QImage> cached = m_cache.object(key))
        return cached;
    const auto running = m_inFlight.constFind(key);
    if (running != m_inFlight.cend()) {
        const Decode decode = *running;
        return finish(scene, decode.id, decode.future.result());
    }
    const std::optional<QString> path = ResourceLocator::sceneImage(scene.imageName());
    if (!path)
        return std::nullopt;
    std::optional<QImage> image = decode(*path);
    if (image)
        m_cache.setObject(key, *image, BoundedImageCache::costOf(*image));
    return image;
}

void SceneLibrary::requestImage(SceneID scene)
{
    const QString key = scene.rawValue();
    if (std::optional<QImage> cached = m_cache.object(key)) {
        Q_EMIT imageDecoded(scene, *cached);
        return;
    }
    if (m_inFlight.contains(key))
        return;
    // The path is looked up here: the resource root is GUI-thread state.
    const std::optional<QString> path = ResourceLocator::sceneImage(scene.imageName());
    if (!path) {
        Q_EMIT imageDecoded(scene, QImage());
        return;
    }
    const quint64 id = ++m_nextDecode;
    QFuture<std::optional<QImage>> future = QtConcurrent::run([file = *path] { return decode(file); });
    m_inFlight.insert(key, Decode { future, id });
    future.then(this, [this, scene, id](const std::optional<QImage>& picture) { finish(scene, id, picture); });
}

std::optional<QImage> SceneLibrary::finish(SceneID scene, quint64 id, const std::optional<QImage>& picture)
{
    const QString key = scene.rawValue();
    const auto running = m_inFlight.constFind(key);
    if (running == m_inFlight.cend() || running->id != id)
        return picture;   // already taken by a caller that waited for it
    m_inFlight.erase(running);
    if (picture)
        m_cache.setObject(key, *picture, BoundedImageCache::costOf(*picture));
    Q_EMIT imageDecoded(scene, picture.value_or(QImage()));
    return picture;
}

std::optional<QImage> SceneLibrary::thumbnail(SceneID scene)
{
    const QString key = scene.rawValue();
    if (std::optional<QImage> cached = m_thumbnailCache.object(key))
        return cached;
    const std::optional<QString> path = ResourceLocator::sceneThumbnail(scene.imageName());
    if (!path)
        return std::nullopt;
    std::optional<QImage> image = decode(*path, ThumbnailMaxSide);
    if (image)
        m_thumbnailCache.setObject(key, *image, BoundedImageCache::costOf(*image));
    return image;
}

void SceneLibrary::removeAllForTesting()
{
    for (Decode& decode : m_inFlight)
        decode.future.waitForFinished();
    m_inFlight.clear();
    m_cache.removeAll();
    m_thumbnailCache.removeAll();
}
