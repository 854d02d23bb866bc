/*
 * Turns scene files into images ready for painting, by two routes. image() and thumbnail() work at
 * once on the calling thread: they look in their own cache, then find the file, decode it and
 * store the result. fittedImage() finds the path on the calling thread, then decodes and crops on
 * the thread pool and leaves both caches alone. Its task uses only copied values and static
 * functions, so it does not depend on the library object staying alive.
 */
#include "Tarvo/Overlay/SceneLibrary.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace {

std::function<void(const QString&)>& decodeGate()
{
    static std::function<void(const QString&)> gate;
    return gate;
}

} // namespace

SceneLibrary::SceneLibrary()
    : m_cache(ImageCountLimit, ImageCostLimit)
    , m_thumbnailCache(ThumbnailCountLimit, ThumbnailCostLimit)
{
}

std::optional<QImage> SceneLibrary::decode(const QString& path, std::optional<int> maxSide)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    if (maxSide) {
        const QSize size = reader.size();
        // Only larger files are scaled, never smaller ones: with a limit of 640, 1280 x 800
        // decodes to 640 x 400. When the format does not tell its size beforehand, the picture is
        // decoded in full.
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

QImage SceneLibrary::fitted(const QImage& picture, const QSize& pixels)
{
    if (picture.isNull() || pixels.isEmpty())
        return picture;
    if (picture.size() == pixels)
        return picture;
    // The larger of the two scale factors wins, so no edge stays bare. Fitting 3000 x 2000 to 1440
    // x 900 gives 1440 x 960, and 30 rows are cut from the top and from the bottom.
    const QImage scaled = picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - pixels.width()) / 2;
    const int y = (scaled.height() - pixels.height()) / 2;
    return scaled.copy(x, y, pixels.width(), pixels.height());
}

QFuture<QImage> SceneLibrary::fittedImage(SceneID scene, const QSize& pixels)
{
    // The path is looked up here: the resource root is GUI-thread state.
    const std::optional<QString> path = ResourceLocator::sceneImage(scene.imageName());
    if (!path)
        return QtFuture::makeReadyFuture(QImage());
    // QPromise cannot be copied, but a task stored in a std::function must be; the shared pointer
    // makes the lambda copyable.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    // The gate is copied when the task is queued, so replacing it later affects only new requests.
    QThreadPool::globalInstance()->start([promise, file = *path, pixels, gate = decodeGate()] {
        if (gate)
            gate(file);
        // The full-size decode lives only as long as this block.
        const std::optional<QImage> picture = decode(file);
        promise->addResult(picture ? fitted(*picture, pixels) : QImage());
        promise->finish();
    });
    return future;
}

void SceneLibrary::setDecodeGateForTesting(std::function<void(const QString&)> gate)
{
    decodeGate() = std::move(gate);
}

std::optional<QImage> SceneLibrary::image(SceneID scene)
{
    const QString key = scene.rawValue();
    if (std::optional<QImage> cached = m_cache.object(key))
        return cached;
    const std::optional<QString> path = ResourceLocator::sceneImage(scene.imageName());
    if (!path)
        return std::nullopt;
    std::optional<QImage> image = decode(*path);
    if (image)
        m_cache.setObject(key, *image, BoundedImageCache::costOf(*image));
    return image;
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
    m_cache.removeAll();
    m_thumbnailCache.removeAll();
}
