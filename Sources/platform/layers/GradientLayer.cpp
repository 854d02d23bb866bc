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
    const QTransform bakeTransform = device * QTransform::fromTranslate(-pixelRect.x(), -pixelRect.y());
    const bool sameShape = m_cacheSize == p.boundsSize && m_cachePixels == pixelRect.size()
        && m_cacheTransform == bakeTransform;
    QImage baked = sameShape ? m_cache : QImage();
    if (baked.isNull()) {
        baked = QImage(pixelRect.size(), QImage::Format_ARGB32_Premultiplied);
        baked.fill(Qt::transparent);
        QPainter cp(&baked);
        cp.setTransform(bakeTransform);
        fill(cp);
        // Every drawing goes through a bake, for the same pixels each time;
        // the bake is kept once the gradient is drawn again soon after at
        // the same size. A gradient drawn once (a vignette the window keeps
        // in its backing store) would otherwise hold a second full-screen
        // copy for nothing; so would one drawn into a still backdrop, which
        // keeps that picture and blits from it.
        const bool again = sameShape && context.mediaTime - m_bakedAt <= keepBakeWithin;
        m_cache = again && context.pass != LayerPaintContext::Pass::Still ? baked : QImage();
        m_cacheSize = p.boundsSize;
        m_cachePixels = pixelRect.size();
        m_cacheTransform = bakeTransform;
        m_bakedAt = context.mediaTime;
    } else if (context.pass == LayerPaintContext::Pass::Still) {
        m_cache = QImage();
    }
    // Draw in device pixels: undo the world transform and whatever the
    // device adds (its pixel ratio).
    const QTransform saved = painter.worldTransform();
    const QTransform deviceOnly = saved.inverted() * device;
    painter.setWorldTransform(deviceOnly.inverted());
    painter.drawImage(pixelRect.topLeft(), baked);
    painter.setWorldTransform(saved);
}
