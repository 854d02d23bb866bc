#include "platform/layers/GradientLayer.h"

#include "platform/layers/LayerPaintContext.h"
#include "platform/layers/MediaClock.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <cmath>
#include <memory>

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
    QImage baked = m_cache;
    if (baked.isNull() || m_cacheSize != p.boundsSize || baked.size() != pixelRect.size()
        || m_cacheTransform != bakeTransform) {
        baked = QImage(pixelRect.size(), QImage::Format_ARGB32_Premultiplied);
        baked.fill(Qt::transparent);
        QPainter cp(&baked);
        cp.setTransform(bakeTransform);
        fill(cp);
        m_cacheSize = p.boundsSize;
        m_cacheTransform = bakeTransform;
    }
    // Every drawing goes through a bake, for the same pixels each time. One
    // drawn into a still backdrop is not kept: the window keeps that picture
    // and blits from it, a copy here would only sit in memory.
    if (context.pass == LayerPaintContext::Pass::Still)
        m_cache = QImage();
    else
        keepBake(baked, context.mediaTime);
    // Draw in device pixels: undo the world transform and whatever the
    // device adds (its pixel ratio).
    const QTransform saved = painter.worldTransform();
    const QTransform deviceOnly = saved.inverted() * device;
    painter.setWorldTransform(deviceOnly.inverted());
    painter.drawImage(pixelRect.topLeft(), baked);
    painter.setWorldTransform(saved);
}

void GradientLayer::keepBake(const QImage& baked, double now) const
{
    m_cache = baked;
    m_usedAt = now;
    if (m_releaseDue)
        return;
    // A gradient drawn only while its window starts (a vignette the window
    // then keeps in its backing store) would otherwise hold a second
    // full-screen copy for the rest of the run.
    m_releaseDue = true;
    std::weak_ptr<const Layer> weak = weak_from_this();
    QTimer::singleShot(int(keepBakeIdle * 1000.0), [weak] {
        if (const std::shared_ptr<const Layer> layer = weak.lock())
            static_cast<const GradientLayer&>(*layer).releaseIfIdle();
    });
}

void GradientLayer::releaseIfIdle() const
{
    m_releaseDue = false;
    if (m_cache.isNull())
        return;
    const double idle = MediaClock::now() - m_usedAt;
    if (idle >= keepBakeIdle) {
        m_cache = QImage();
        return;
    }
    m_releaseDue = true;
    std::weak_ptr<const Layer> weak = weak_from_this();
    QTimer::singleShot(int(std::ceil((keepBakeIdle - idle) * 1000.0)), [weak] {
        if (const std::shared_ptr<const Layer> layer = weak.lock())
            static_cast<const GradientLayer&>(*layer).releaseIfIdle();
    });
}
