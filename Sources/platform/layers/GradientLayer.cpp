#include "platform/layers/GradientLayer.h"

#include "platform/layers/LayerPaintContext.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

void GradientLayer::invalidate()
{
    m_cache = QImage();
    setNeedsDisplay();
}

void GradientLayer::setType(Type type)
{
    m_type = type;
    invalidate();
}

void GradientLayer::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    invalidate();
}

void GradientLayer::setLocations(const QList<double>& locations)
{
    m_locations = locations;
    invalidate();
}

void GradientLayer::setStartPoint(const QPointF& point)
{
    m_start = point;
    invalidate();
}

void GradientLayer::setEndPoint(const QPointF& point)
{
    m_end = point;
    invalidate();
}

void GradientLayer::drawContent(QPainter& painter, const LayerPresentation& p, double,
                                LayerPaintContext& context) const
{
    if (m_colors.isEmpty())
        return;
    const QRectF r(bounds().topLeft(), p.boundsSize);
    if (r.isEmpty())
        return;

    QGradientStops stops;
    const bool explicitLocations = m_locations.size() == m_colors.size();
    const qsizetype n = m_colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        double at = explicitLocations ? m_locations[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        stops.append({std::clamp(at, 0.0, 1.0), m_colors[i]});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });

    const QPointF start(r.x() + m_start.x() * r.width(), r.y() + m_start.y() * r.height());
    const QPointF end(r.x() + m_end.x() * r.width(), r.y() + m_end.y() * r.height());

    // A large gradient is baked once at its device size and blitted after:
    // filling it afresh each frame costs several times more.
    const QTransform device = painter.deviceTransform();
    const bool axisAligned = device.type() <= QTransform::TxScale
        || (device.m12() == 0.0 && device.m21() == 0.0);
    const QRectF deviceRect = device.mapRect(r);
    const bool bake = axisAligned && deviceRect.width() * deviceRect.height() > 64.0 * 64.0;

    auto fill = [&](QPainter& target) {
        target.setPen(Qt::NoPen);
        if (m_type == Type::Axial) {
            QLinearGradient g(start, end);
            g.setStops(stops);
            target.fillRect(r, g);
        } else {
            QRadialGradient g(QPointF(0, 0), 1.0);
            g.setStops(stops);
            g.setSpread(QGradient::PadSpread);
            const double rx = std::max(std::abs(end.x() - start.x()), 1e-6);
            const double ry = std::max(std::abs(end.y() - start.y()), 1e-6);
            QBrush brush(g);
            brush.setTransform(QTransform::fromScale(rx, ry) * QTransform::fromTranslate(start.x(), start.y()));
            target.fillRect(r, brush);
        }
    };

    if (!bake) {
        fill(painter);
        return;
    }
    const QRect pixelRect = deviceRect.toAlignedRect();
    if (m_cache.isNull() || m_cacheSize != p.boundsSize || m_cache.size() != pixelRect.size()
        || m_cacheTransform != (device * QTransform::fromTranslate(-pixelRect.x(), -pixelRect.y()))) {
        m_cache = QImage(pixelRect.size(), QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        m_cacheSize = p.boundsSize;
        m_cacheTransform = device * QTransform::fromTranslate(-pixelRect.x(), -pixelRect.y());
        QPainter cp(&m_cache);
        cp.setTransform(m_cacheTransform);
        fill(cp);
    }
    // Draw in device pixels: undo the world transform and whatever the
    // device adds (its pixel ratio).
    const QTransform saved = painter.worldTransform();
    const QTransform deviceOnly = saved.inverted() * device;
    painter.setWorldTransform(deviceOnly.inverted());
    painter.drawImage(pixelRect.topLeft(), m_cache);
    painter.setWorldTransform(saved);
    // Drawn into a window's still backdrop (a vignette under snow), the
    // gradient is drawn once for a picture the window keeps and blits from:
    // kept here too, the bake would only be a second full-screen copy. (It
    // is still drawn through the bake, for the same pixels as every other
    // frame.)
    if (context.pass == LayerPaintContext::Pass::Still)
        m_cache = QImage();
}
