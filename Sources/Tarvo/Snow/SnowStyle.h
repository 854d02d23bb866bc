#pragma once

#include "platform/layers/ShapeLayer.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <memory>

// How settled snow looks: an off-white body with a faint blue-grey outline
// over a soft shadow a little below it.
//
// Snow is drawn once into a picture whenever its outline changes, and the
// layer shows that picture: a cap that only moves with its window, or a
// window repainted for a flying chip, costs a copy of a few pixels instead
// of rasterising long antialiased outlines again. For the same reason the
// shadow is a faint, lowered copy of the outline rather than a blur, and the
// outline line is a rim of a raised copy rather than a stroke.
class SnowStyle
{
public:
    SnowStyle() = delete;

    static QColor fill() { return QColor::fromRgbF(0.97f, 0.98f, 1.0f, 1.0f); }
    static QColor stroke() { return QColor::fromRgbF(0.52f, 0.63f, 0.80f, 0.38f); }

    struct Picture
    {
        QImage image;
        // The picture's rectangle in the outline's own y-up points.
        QRectF rect;
    };
    // `scale`: device pixels per point. A null picture for an empty outline.
    static Picture render(const QPainterPath& outline, double scale);
};
