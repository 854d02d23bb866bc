/*
 * Turns a sprite sheet into separate frames, at once or on the thread pool, through the same
 * cutting code. A failure at any stage comes back as an empty list, so callers test the number of
 * frames. A load begun with cutLater() is collected once with take(), which blocks until it is
 * done and clears the future.
 */
#include "Tarvo/Visitors/VisitorSheet.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QList<QImage> cutFile(const QString& path, QSize sheetSize, QSize cell, int columns, int count, QSize kept)
{
    // Some formats do not tell their size up front; the sheet is then decoded and cut() checks the
    // size of the result.
    QImageReader reader(path);
    // Check the size before decoding: a wrong sheet costs no decode.
    if (reader.size().isValid() && reader.size() != sheetSize)
        return {};
    return VisitorSheet::cut(reader.read(), sheetSize, cell, columns, count, kept);
}

} // namespace

QList<QImage> VisitorSheet::cut(const QString& relativePath, QSize sheetSize, QSize cell, int columns, int count,
                                QSize kept)
{
    const std::optional<QString> path = ResourceLocator::resource(relativePath);
    if (!path)
        return {};
    return cutFile(*path, sheetSize, cell, columns, count, kept);
}

QSize VisitorSheet::keptSize(QSize cell, double artScale, double devicePixelRatio)
{
    // Written as negations so that NaN is turned away as well as zero and negative values.
    if (!(artScale > 0.0) || !(devicePixelRatio > 0.0))
        return cell;
    // Art of 2 pixels per point on a screen of ratio 1 gives 0.5, so a 160 x 128 cell is kept at
    // 80 x 64. At ratio 3 the factor stops at 1.
    const double factor = std::min(1.0, devicePixelRatio / artScale);
    return QSize(std::max(1, int(std::lround(cell.width() * factor))),
                 std::max(1, int(std::lround(cell.height() * factor))));
}

QList<QImage> VisitorSheet::cut(const QImage& sheet, QSize sheetSize, QSize cell, int columns, int count,
                                QSize kept)
{
    if (sheet.isNull() || sheet.size() != sheetSize)
        return {};
    const QImage pixels = sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool scaled = kept.isValid() && !kept.isEmpty() && kept.width() <= cell.width()
        && kept.height() <= cell.height() && kept != cell;
    QList<QImage> frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        // With 10 columns, frame 13 is column 3 of row 1. A cell reaching outside the sheet is
        // skipped, so the list can be shorter than `count`.
        const QRect rect(cell.width() * (i % columns), cell.height() * (i / columns), cell.width(), cell.height());
        if (!pixels.rect().contains(rect))
            continue;
        QImage frame = pixels.copy(rect);
        if (scaled && !frame.isNull())
            frame = frame.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!frame.isNull())
            frames.append(frame);
    }
    return frames;
}

QFuture<QList<QImage>> VisitorSheet::cutLater(const QString& relativePath, QSize sheetSize, QSize cell, int columns,
                                              int count, QSize kept)
{
    // Shared because QPromise can only be moved, while the pool's std::function needs a copyable
    // task.
    auto promise = std::make_shared<QPromise<QList<QImage>>>();
    QFuture<QList<QImage>> future = promise->future();
    promise->start();
    const std::optional<QString> path = ResourceLocator::resource(relativePath);
    if (!path) {
        // Finished with an empty result, so that waiting in take() ends here too.
        promise->addResult(QList<QImage>());
        promise->finish();
        return future;
    }
    QThreadPool::globalInstance()->start([promise, file = *path, sheetSize, cell, columns, count, kept] {
        promise->addResult(cutFile(file, sheetSize, cell, columns, count, kept));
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
    // Leaves the future invalid, which tells callers that no load is pending.
    loading = QFuture<QList<QImage>>();
    return frames;
}
