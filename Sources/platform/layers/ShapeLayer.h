/*
 * Declares a layer whose look is one path plus fill, stroke and pen settings, which the setters
 * store and drawContent reads at paint time.
 */
#pragma once

#include "platform/layers/Layer.h"

#include <QColor>
#include <QPainterPath>

// A path in the bounds space, filled and/or stroked. A fill colour that is
// not valid (or transparent) draws no fill; likewise the stroke.
class ShapeLayer final : public Layer
{
public:
    static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }

    // Returns the path as it was set, with its own fill rule, which may differ from fillRule().
    QPainterPath path() const { return m_path; }
    void setPath(const QPainterPath& path);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor& color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    Qt::FillRule fillRule() const { return m_fillRule; }
    void setFillRule(Qt::FillRule rule);
    Qt::PenJoinStyle lineJoin() const { return m_join; }
    void setLineJoin(Qt::PenJoinStyle join);
    Qt::PenCapStyle lineCap() const { return m_cap; }
    void setLineCap(Qt::PenCapStyle cap);

    void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                     LayerPaintContext& context) const override;

private:
    QPainterPath m_path;
    QColor m_fill{Qt::black};
    // A default QColor is invalid, so a new layer has no stroke until setStrokeColor is called,
    // although the line width is already 1. The fill, in contrast, starts out black.
    QColor m_stroke;
    double m_lineWidth = 1.0;
    Qt::FillRule m_fillRule = Qt::WindingFill;
    Qt::PenJoinStyle m_join = Qt::MiterJoin;
    Qt::PenCapStyle m_cap = Qt::FlatCap;
};
