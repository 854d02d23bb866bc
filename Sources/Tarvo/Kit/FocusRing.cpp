#include "Tarvo/Kit/FocusRing.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>
#include <QPen>

QColor FocusRing::color()
{
    QColor ring = Palette::amber();
    ring.setAlphaF(0.85f);
    return ring;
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

QString FocusRing::css(const QString& selector)
{
    const QColor c = color();
    const QString ring = QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    return QStringLiteral(" %1 { border: %2px solid transparent; outline: none; } %1:focus { border-color: %3; }")
        .arg(selector)
        .arg(int(width))
        .arg(ring);
}
