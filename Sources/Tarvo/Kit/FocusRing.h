#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The mark of the control that has the keyboard focus, the same on every
// control: a ring of the accent colour. Drawn controls paint it themselves;
// controls styled by a sheet take its border rule.
class FocusRing
{
public:
    static constexpr qreal width = 2;

    static QColor color();
    // Draws the ring just inside `bounds`, with its corners rounded by
    // `radius`, clear of a 1 or 2 px border the control draws at its edge.
    static void paint(QPainter& painter, const QRectF& bounds, qreal radius);
    // The sheet rules for `selector` (for example "QPushButton"): a
    // transparent border of the ring's width that takes the ring's colour
    // under focus, so focus moves nothing, and no dotted focus rectangle.
    static QString css(const QString& selector);
};
