#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>

// Paints frame after frame into the cells of a sprite sheet, left to right and
// top to bottom; cells past the last frame stay clear.
struct SheetLayout
{
    int columns;
    int rows;
    int cellWidth;
    int cellHeight;
    int frames;

    template <typename PaintFrame>
    QImage cell(int index, PaintFrame&& paintFrame) const
    {
        QImage image(cellWidth, cellHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintFrame(p, index);
        return image;
    }

    template <typename FrameImage>
    QImage sheet(FrameImage&& frameImage) const
    {
        QImage image(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        for (int i = 0; i < frames; ++i)
            p.drawImage(QPointF((i % columns) * cellWidth, (i / columns) * cellHeight), frameImage(i));
        p.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};
