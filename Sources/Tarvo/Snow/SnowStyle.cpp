#include "Tarvo/Snow/SnowStyle.h"

#include <QPainter>

#include <cmath>

SnowStyle::Picture SnowStyle::render(const QPainterPath& outline, double scale)
{
    if (outline.isEmpty() || !(scale > 0))
        return {};
    // Room for the outline's pen and the lowered shadow.
    const QRectF box = outline.boundingRect().adjusted(-2, -4, 2, 2);
    const QSize pixels(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
    if (pixels.isEmpty())
        return {};
    Picture picture;
    picture.rect = QRectF(box.topLeft(), QSizeF(pixels.width() / scale, pixels.height() / scale));
    picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.image.setDevicePixelRatio(1.0);
    picture.image.fill(Qt::transparent);

    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // y-up points to the picture's rows (top row first).
    painter.setTransform(QTransform(scale, 0, 0, -scale, -picture.rect.left() * scale,
                                    (picture.rect.top() + picture.rect.height()) * scale));
    // Shadow, then a rim of the outline colour showing above the body, then
    // the body: three fills cost less than one antialiased stroke.
    painter.fillPath(outline.translated(0, -2), QColor::fromRgbF(0.12f, 0.19f, 0.31f, 0.16f));
    painter.fillPath(outline.translated(0, 0.8), stroke());
    painter.fillPath(outline, fill());
    return picture;
}
