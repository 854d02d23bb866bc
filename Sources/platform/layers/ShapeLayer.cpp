/*
 * Keeps a path with its paint settings and draws it over whatever the base Layer draws. Each
 * setter calls setNeedsDisplay without comparing, so setting an equal value still requests a
 * redraw.
 */
#include "platform/layers/ShapeLayer.h"

#include <QPainter>

void ShapeLayer::setPath(const QPainterPath& path)
{
    m_path = path;
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(const QColor& color)
{
    m_fill = color;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeColor(const QColor& color)
{
    m_stroke = color;
    setNeedsDisplay();
}

void ShapeLayer::setLineWidth(double width)
{
    m_lineWidth = width;
    setNeedsDisplay();
}

void ShapeLayer::setFillRule(Qt::FillRule rule)
{
    m_fillRule = rule;
    setNeedsDisplay();
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle join)
{
    m_join = join;
    setNeedsDisplay();
}

void ShapeLayer::setLineCap(Qt::PenCapStyle cap)
{
    m_cap = cap;
    setNeedsDisplay();
}

void ShapeLayer::drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                             LayerPaintContext& context) const
{
    Layer::drawContent(painter, p, localTime, context);
    if (m_path.isEmpty())
        return;
    // The path carries a fill rule of its own; the copy lets m_fillRule override it while m_path
    // stays as given.
    QPainterPath path = m_path;
    path.setFillRule(m_fillRule);
    if (m_fill.isValid() && m_fill.alpha() > 0)
        painter.fillPath(path, m_fill);
    // Stroking comes after filling because the pen is centred on the outline, and its inner half
    // must cover the fill's edge.
    if (m_stroke.isValid() && m_stroke.alpha() > 0 && m_lineWidth > 0.0) {
        QPen pen(m_stroke, m_lineWidth);
        pen.setJoinStyle(m_join);
        pen.setCapStyle(m_cap);
        painter.strokePath(path, pen);
    }
}
