#include "Tarvo/Visitors/VisitorSheet.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

QList<QImage> cutFile(const QString& path, QSize sheetSize, QSize cell, int columns, int count)
{
    QImageReader reader(path);
    // Check the size before decoding: a wrong sheet costs no decode.
    if (reader.size().isValid() && reader.size() != sheetSize)
        return {};
    return VisitorSheet::cut(reader.read(), sheetSize, cell, columns, count);
}

} // namespace

QList<QImage> VisitorSheet::cut(const QString& relativePath, QSize sheetSize, QSize cell, int columns, int count)
{
    const std::optional<QString> path = ResourceLocator::resource(relativePath);
    if (!path)
        return {};
    return cutFile(*path, sheetSize, cell, columns, count);
}

QList<QImage> VisitorSheet::cut(const QImage& sheet, QSize sheetSize, QSize cell, int columns, int count)
{
    if (sheet.isNull() || sheet.size() != sheetSize)
        return {};
    const QImage pixels = sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QImage> frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QRect rect(cell.width() * (i % columns), cell.height() * (i / columns), cell.width(), cell.height());
        if (!pixels.rect().contains(rect))
            continue;
        QImage frame = pixels.copy(rect);
        if (!frame.isNull())
            frames.append(frame);
    }
    return frames;
}

QFuture<QList<QImage>> VisitorSheet::cutLater(const QString& relativePath, QSize sheetSize, QSize cell, int columns,
                                              int count)
{
    auto promise = std::make_shared<QPromise<QList<QImage>>>();
    QFuture<QList<QImage>> future = promise->future();
    promise->start();
    const std::optional<QString> path = ResourceLocator::resource(relativePath);
    if (!path) {
        promise->addResult(QList<QImage>());
        promise->finish();
        return future;
    }
    QThreadPool::globalInstance()->start([promise, file = *path, sheetSize, cell, columns, count] {
        promise->addResult(cutFile(file, sheetSize, cell, columns, count));
        promise->finish();
    });
    return future;
}

QList<QImage> VisitorSheet::take(QFuture<QList<QImage>>& loading)
{
    if (!loading.isValid())
        return {};
    loading.waitForFinished();
    QList<QImage> frames = loading.resultCount() > 0 ? loading.takeResult() : QList<QImage>();
    loading = QFuture<QList<QImage>>();
    return frames;
}
