/*
 * Maps a toy's unit-square outline onto the panel laid over it, both as the region that takes the
 * pointer and as a nearly clear fill; the two share outlineInPanel(), so they agree on the place.
 */
#include "Tarvo/Toys/WinterToyHitView.h"

#include <QPainter>
#include <QTransform>

WinterToyHitView::WinterToyHitView(const QPainterPath& mask)
    : m_mask(mask)
{
    m_mask.setFillRule(Qt::WindingFill);
}

QPainterPath WinterToyHitView::outlineInPanel(const QSizeF& panelSize) const
{
    // Unit square -> the picture's box (y up) -> the panel's y-down space.
    QTransform t;
    // Qt applies the last call first. In a panel 100 high with the picture's box at (10, 20), 50
    // by 40, the point (0.5, 0.5) becomes (25, 20), then (35, 40), and flipped (35, 60).
    t.translate(0, panelSize.height());
    t.scale(1, -1);
    t.translate(m_artFrame.x(), m_artFrame.y());
    t.scale(m_artFrame.width(), m_artFrame.height());
    return t.map(m_mask);
}

QRegion WinterToyHitView::inputRegion(const QSizeF& panelSize) const
{
    if (m_artFrame.isEmpty() || panelSize.isEmpty())
        return {};
    const QPolygonF outline = outlineInPanel(panelSize).toFillPolygon();
    QPolygon points;
    points.reserve(outline.size());
    for (const QPointF& p : outline)
        points << p.toPoint();
    // Rounded up, so a fractional last row or column still belongs to the panel.
    const QRect panel(0, 0, int(std::ceil(panelSize.width())), int(std::ceil(panelSize.height())));
    return QRegion(points, Qt::WindingFill).intersected(panel);
}

void WinterToyHitView::draw(QPainter& painter, const QSizeF& panelSize) const
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode overwrites the old pixels with transparency; blending a transparent colour over
    // them would leave the last outline standing.
    painter.fillRect(QRectF(QPointF(0, 0), panelSize), Qt::transparent);
    if (m_artFrame.isEmpty())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outlineInPanel(panelSize), QColor(0, 0, 0, 5));
}
