#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The mark of the control that has the keyboard focus: a ring two pixels
// wide that stands out at least 3:1 from what it covers. On the dark
// surfaces that is the accent colour; on a light fill (the accent-coloured
// buttons, a switch that is on) it is the window's dark background colour;
// on the cards and tiles, which are chosen with an accent border, it is the
// text colour edged in the background colour (paint()). Drawn controls paint
// it themselves; controls styled by a sheet take its border rule.
class FocusRing
{
public:
    static constexpr qreal width = 2;

    // The ring on the dark surfaces.
    static QColor color();
    // The ring over `fill`, chosen for contrast.
    static QColor colorOn(const QColor& fill);
    // The contrast ratio of two opaque colours, 1 to 21.
    static qreal contrast(const QColor& a, const QColor& b);
    // Draws the ring of a drawn control that shows being chosen by an accent
    // border (a card, a tile): in the text colour, edged in the background
    // colour, just inside `bounds` and clear of a 1 or 2 px border at its
    // edge, with its corners rounded by `radius`.
    static void paint(QPainter& painter, const QRectF& bounds, qreal radius);
    // The sheet rules for `selector` (for example "QPushButton"): a
    // transparent border of the ring's width that takes the ring's colour
    // under focus, so focus moves nothing, and no dotted focus rectangle.
    // `fill` is the control's own face, where it has one.
    static QString css(const QString& selector, const QColor& fill = QColor());
};
