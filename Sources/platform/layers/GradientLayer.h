#pragma once

#include "platform/layers/Layer.h"

#include <QColor>
#include <QList>

// A colour gradient filling the bounds. Points are in the unit square of the
// bounds (y up: (0.5, 1) is the middle of the top edge).
//  Axial: colours run from startPoint to endPoint.
//  Radial: an ellipse centred on startPoint whose radii are the distance to
//          endPoint along x and along y; beyond it the last colour holds.
// locations (fractions, rising) default to even spacing.
class GradientLayer final : public Layer
{
public:
    enum class Type { Axial, Radial };

    static std::shared_ptr<GradientLayer> create() { return std::make_shared<GradientLayer>(); }

    Type type() const { return m_type; }
    void setType(Type type);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    QList<double> locations() const { return m_locations; }
    void setLocations(const QList<double>& locations);
    QPointF startPoint() const { return m_start; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return m_end; }
    void setEndPoint(const QPointF& point);

    void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                     LayerPaintContext& context) const override;

    // Whether a baked picture of the gradient is kept (for tests and tools).
    bool hasBake() const { return !m_cache.isNull(); }
    // A bake not drawn from for this many seconds is let go: a gradient
    // that is not repainted frame after frame leaves its pixels to the
    // window that shows them.
    static constexpr double keepBakeIdle = 2.0;

private:
    void invalidate();
    void keepBake(const QImage& baked, double now) const;
    void releaseIfIdle() const;

    Type m_type = Type::Axial;
    QList<QColor> m_colors;
    QList<double> m_locations;
    QPointF m_start{0.5, 0.0};
    QPointF m_end{0.5, 1.0};
    // The gradient baked at the last drawn device size (a blit is cheaper
    // than filling a large gradient every frame), what it was made for, when
    // it was last drawn from and whether a look at it is due.
    mutable QImage m_cache;
    mutable QTransform m_cacheTransform;
    mutable QSizeF m_cacheSize;
    mutable double m_usedAt = 0.0;
    mutable bool m_releaseDue = false;
};
