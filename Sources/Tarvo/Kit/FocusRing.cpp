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

QColor FocusRing::colorOn(const QColor& fill)
{
    if (!fill.isValid())
        return color();
    const QColor seen = overBackground(fill);
    return contrast(color(), seen) >= 3 ? color() : Palette::background();
}

qreal FocusRing::contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void FocusRing::paint(QPainter& painter, const QRectF& bounds, qreal radius)
{
    // Two pixels in from the edge, so a chosen control's accent border and
    // the ring stay two separate lines.
    const qreal inset = 2 + width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(), width));
    const qreal r = std::max<qreal>(0, radius - inset);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), r, r);
    painter.restore();
}

QString FocusRing::css(const QString& selector, const QColor& fill)
{
    const QColor c = colorOn(fill);
    return QStringLiteral(" %1 { border: %2px solid transparent; outline: none; } %1:focus { border-color: %3; }")
        .arg(selector)
        .arg(int(width))
        .arg(c.name(QColor::HexRgb));
}
