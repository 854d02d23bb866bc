#include "Tarvo/Kit/FocusRing.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

qreal luminance(const QColor& color)
{
    auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// A fill seen over the window's dark background.
QColor overBackground(const QColor& fill)
{
    const QColor back = Palette::background();
    const qreal a = fill.alphaF();
    return QColor::fromRgbF(float(fill.redF() * a + back.redF() * (1 - a)),
                            float(fill.greenF() * a + back.greenF() * (1 - a)),
                            float(fill.blueF() * a + back.blueF() * (1 - a)));
}

} // namespace

QColor FocusRing::color()
{
    return Palette::amber();
}

bool FocusRing::readsOn(const QColor& fill)
{
    return !fill.isValid() || contrast(color(), overBackground(fill)) >= 3;
}

qreal FocusRing::contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void FocusRing::paintAround(QPainter& painter, const QRectF& face, qreal radius)
{
    const qreal out = gap + width / 2;
    const QRectF ring = face.adjusted(-out, -out, out, out);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(), width));
    painter.drawRoundedRect(ring, radius + out, radius + out);
    painter.restore();
}

void FocusRing::paint(QPainter& painter, const QRectF& bounds, qreal radius)
{
    // The drawn controls show their choice as an accent border at the edge:
    // the ring is in the text colour instead, edged on both sides by a line
    // of the background colour, so focus and choice stay two different
    // marks, and the ring reads on a light picture as on a dark one. The
    // outer edge starts where a 2 px border ends.
    const qreal edge = 1;
    const qreal inset = 2 + edge + width / 2;
    const qreal r = std::max<qreal>(0, radius - inset);
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::background(), width + 2 * edge));
    painter.drawRoundedRect(ring, r, r);
    painter.setPen(QPen(Palette::text(), width));
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

QString FocusRing::css(const QString& selector, const QColor& fill)
{
    if (readsOn(fill)) {
        return QStringLiteral(" %1 { border: %2px solid transparent; outline: none; } %1:focus { border-color: %3; }")
            .arg(selector)
            .arg(int(width))
            .arg(color().name(QColor::HexRgb));
    }
    // A light face: the sheet keeps room round it, and the button draws
    // the ring there (ClosureButton::setRingAroundFace()).
    return QStringLiteral(" %1 { margin: %2px; border: %3px solid transparent; outline: none; }")
        .arg(selector)
        .arg(outset)
        .arg(int(width));
}
