/*
 * Paints its source twice, first as a blurred and strengthened silhouette in the halo colour, then
 * unchanged on top. boundingRectFor() widens the area so that draw() gets a pixmap with empty room
 * round the letters. draw() turns the alpha channel into a plane of floats, has boxBlur() smear it
 * in place along rows and columns, and colours the result. No halo is kept from one paint to the
 * next.
 */
#include "Tarvo/Menu/TextHalo.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur of `radius` along rows (`step` 1) or columns (`step` width)
// of a w x h plane.
void boxBlur(std::vector<float>& plane, int w, int h, int radius, bool rows)
{
    const int lines = rows ? h : w;
    const int length = rows ? w : h;
    const int step = rows ? 1 : w;
    // A copy of the line being blurred, since the results overwrite the plane while the moving
    // window still needs the old values.
    std::vector<float> line(static_cast<size_t>(length));
    const float span = float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        float* start = plane.data() + (rows ? size_t(l) * size_t(w) : size_t(l));
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[size_t(i) * size_t(step)];
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.f;
        for (int i = 0; i < length; ++i) {
            start[size_t(i) * size_t(step)] = sum / span;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

} // namespace

TextHalo::TextHalo(qreal radius, const QColor& color, QObject* parent)
    : QGraphicsEffect(parent)
    , m_radius(radius)
    , m_color(color)
{
}

QRectF TextHalo::boundingRectFor(const QRectF& rect) const
{
    // Two blurs of half the radius reach about one radius out, which this margin makes room for.
    return rect.adjusted(-m_radius, -m_radius, m_radius, m_radius);
}

void TextHalo::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    const QImage letters = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = letters.width();
    const int h = letters.height();
    // The letters' coverage, whatever the alpha of their colour.
    std::vector<float> plane(size_t(w) * size_t(h));
    int strongest = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(letters.constScanLine(y));
        for (int x = 0; x < w; ++x)
            strongest = std::max(strongest, qAlpha(row[x]));
    }
    // A wholly transparent source has nothing to show, and the division below needs a nonzero
    // value.
    if (strongest == 0)
        return;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(letters.constScanLine(y));
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(row[x])) / float(strongest);
    }
    // Two box blurs each way come close to a Gaussian of the radius.
    const int radius = std::max(1, int(std::lround(m_radius * source.devicePixelRatio() / 2)));
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(plane, w, h, radius, true);
        boxBlur(plane, w, h, radius, false);
    }
    // Strengthened, so the halo is solid at the letters and fades beyond.
    constexpr float gain = 6.f;
    QImage halo(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(halo.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Coverage of one sixth or more gets the colour's full alpha, while 0.1 gets 0.6 of
            // it.
            const float a = std::min(1.f, plane[size_t(y) * size_t(w) + size_t(x)] * gain) * float(m_color.alphaF());
            row[x] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(), int(std::lround(a * 255))));
        }
    }
    halo.setDevicePixelRatio(source.devicePixelRatio());

    painter->save();
    // The pixmap and its offset are already in device coordinates, so the painter's transform
    // would be applied a second time.
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, halo);
    painter->drawPixmap(offset, source);
    painter->restore();
}
