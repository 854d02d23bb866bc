#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The mark of the control that has the keyboard focus: a ring two pixels
// wide that stands out at least 3:1 from what lies on either side of it and
// from what it covers. On the dark surfaces that is the accent colour; a
// control with a light face (the accent-coloured buttons, a switch that is
// on) keeps the ring in the accent colour and parts it from the face by a
// dark band, so the ring stands out from the face and from the dark
// surroundings alike; on the cards and tiles, which are chosen with an
// accent border, it is the text colour edged in the background colour
// (paint()). Drawn controls paint it themselves; controls styled by a sheet
// take its border rule.
class FocusRing
{
public:
    static constexpr qreal width = 2;
    // The dark band between a ring and a light face.
    static constexpr qreal gap = 2;
    // The room a drawn control keeps round its face for a ring outside it.
    static constexpr int outset = int(width + gap);

    // The ring on the dark surfaces.
    static QColor color();
    // Whether a ring in color() stands out from `fill` (seen over the
    // window's background) by 3:1; where it does not, the face is light and
    // the ring needs the dark band between them.
    static bool readsOn(const QColor& fill);
    // The contrast ratio of two opaque colours, 1 to 21.
    static qreal contrast(const QColor& a, const QColor& b);
    // Draws the ring outside `face` (a rounded rectangle of `radius`): the
    // ring `gap` away from it, in color(). The band between is left as it
    // is, the surface the control stands on.
    static void paintAround(QPainter& painter, const QRectF& face, qreal radius);
    // Draws the ring of a drawn control that shows being chosen by an accent
    // border (a card, a tile): in the text colour, edged in the background
    // colour, just inside `bounds` and clear of a 1 or 2 px border at its
    // edge, with its corners rounded by `radius`.
    static void paint(QPainter& painter, const QRectF& bounds, qreal radius);
    // The sheet rules for `selector` (for example "QPushButton"): a
    // transparent border of the ring's width that takes the ring's colour
    // under focus, so focus moves nothing, and no dotted focus rectangle.
    // `fill` is the control's own face, where it has one; round a light
    // face the sheet leaves `outset` of room, where a ClosureButton draws
    // the ring (ClosureButton::setRingAroundFace()).
    static QString css(const QString& selector, const QColor& fill = QColor());
};
