/*
 * Reads a scale and a turn from the painter's transform, fetches the sprite made for that pair and
 * centres it on the particle in device pixels. The blit goes to the shared frame if that one is
 * ready, otherwise the painter draws the sprite. Fading particles, and those without a picture,
 * are drawn as ordinary layers.
 */
#include "Tarvo/Overlay/FieldParticleLayer.h"

#include "platform/layers/LayerPaintContext.h"
#include "platform/layers/LayerPresentation.h"
#include "platform/layers/SpriteBlitter.h"
#include "Tarvo/Overlay/FieldSpriteCache.h"

#include <QPainter>

#include <cmath>

FieldParticleLayer::FieldParticleLayer(std::shared_ptr<FieldSpriteCache> sprites, std::shared_ptr<FieldLayer::Frame> frame)
    : m_sprites(std::move(sprites))
    , m_frame(std::move(frame))
{
}

void FieldParticleLayer::drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                                     LayerPaintContext& context) const
{
    const QImage& image = contents();
    if (!m_sprites || m_sprites->isEmpty() || image.isNull() || p.fading) {
        Layer::drawContent(painter, p, localTime, context);
        if (context.particleRects) {
            // Anti-aliased edges reach a pixel beyond.
            const QRectF box(bounds().topLeft(), p.boundsSize);
            context.recordParticle(painter.deviceTransform().mapRect(box).toAlignedRect().adjusted(-1, -1, 1, 1));
        }
        return;
    }
    const QTransform device = painter.deviceTransform();
    // The determinant scales areas, so its root scales lengths: doubling both axes gives 4, and
    // the root 2, whatever the turn.
    const double deviceScale = std::sqrt(std::abs(device.determinant()));
    const double turn = std::atan2(-device.m12(), device.m11());
    // Bounds 10 high at a device scale of 2, from a picture 40 pixels high, give 0.5.
    const double factor = p.boundsSize.height() * deviceScale / image.height();
    const QImage& sprite = m_sprites->sprite(factor, turn);
    if (sprite.isNull())
        return;
    const QRectF box(bounds().topLeft(), p.boundsSize);
    const QPointF centre = device.map(box.center());
    const QPoint topLeft = SpriteBlitter::topLeftFor(sprite, centre);
    const double opacity = painter.opacity();
    ++context.particlesDrawn;
    // The time must match, or the target could belong to another frame.
    const bool blitted = m_frame && m_frame->target && m_frame->mediaTime == context.mediaTime;
    if (context.particleRects) {
        // Drawn through the painter, the pixels of a given opacity are its own.
        context.recordParticle(QRect(topLeft, sprite.size()),
                               blitted && context.particleLooks ? SpriteBlitter::look(sprite.cacheKey(), topLeft, opacity, false) : 0);
    }
    if (blitted) {
        m_frame->add(sprite, topLeft, opacity);
        return;
    }
    // Device pixels, whatever the painter's own scale.
    const QTransform world = painter.worldTransform();
    // What remains of the device transform after the world part; with its inverse as the world
    // transform, the two cancel out and topLeft counts device pixels.
    const QTransform deviceOnly = world.inverted() * device;
    painter.setWorldTransform(deviceOnly.inverted());
    painter.drawImage(topLeft, sprite);
    painter.setWorldTransform(world);
}
