#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Cuts a visitor's sprite sheet into its animation frames. A sheet that is
// missing, unreadable or not exactly the expected size gives no frames at
// all, so the visitor simply stays away.
class VisitorSheet
{
public:
    VisitorSheet() = delete;

    // The first `count` cells of `cell` size, row by row from the top-left,
    // `columns` to a row; cells are read only from a sheet of `sheetSize`.
    // A valid `kept` size smaller than the cell scales each frame down to
    // it (the pixels it is drawn with), which keeps a fraction of the
    // memory; otherwise the cells keep the sheet's pixels.
    static QList<QImage> cut(const QString& relativePath, QSize sheetSize, QSize cell, int columns, int count,
                             QSize kept = QSize());
    static QList<QImage> cut(const QImage& sheet, QSize sheetSize, QSize cell, int columns, int count,
                             QSize kept = QSize());

    // The size a `cell` is kept at when its art has `artScale` pixels per
    // point and the screen `devicePixelRatio`: never larger than the cell.
    static QSize keptSize(QSize cell, double artScale, double devicePixelRatio);

    // The same, read and cut on the thread pool (the file is looked up
    // here): a sheet takes 50-150 ms to decode, far too long a turn for the
    // GUI thread.
    static QFuture<QList<QImage>> cutLater(const QString& relativePath, QSize sheetSize, QSize cell, int columns,
                                           int count, QSize kept = QSize());
    // The frames of a load started with cutLater(), waiting for them if
    // they are not ready yet; none for a future that was never started.
    static QList<QImage> take(QFuture<QList<QImage>>& loading);
};
