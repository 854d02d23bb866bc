#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

class QPainter;

// What a toy's hit panel holds: the toy's outline in the unit square (x to
// the right, y up) and the box of the whole picture in the panel's own
// y-up coordinates, which may reach beyond the panel when the picture is
// clipped. The outline scaled onto that box is where the panel takes the
// pointer.
class WinterToyHitView
{
public:
    explicit WinterToyHitView(const QPainterPath& mask);

    const QPainterPath& mask() const { return m_mask; }
    QRectF artFrame() const { return m_artFrame; }
    void setArtFrame(const QRectF& artFrame) { m_artFrame = artFrame; }

    // The outline in a panel of `panelSize` points, y down (Qt's window
    // coordinates), clipped to the panel: the input region.
    QRegion inputRegion(const QSizeF& panelSize) const;
    // Fills the outline, practically invisible (black at alpha 0.02), into
    // a painter set up in the panel's y-down coordinates.
    void draw(QPainter& painter, const QSizeF& panelSize) const;

private:
    QPainterPath outlineInPanel(const QSizeF& panelSize) const;

    QPainterPath m_mask;
    QRectF m_artFrame;
};
