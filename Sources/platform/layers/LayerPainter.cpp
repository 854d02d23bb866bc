/*
 * Draws a layer tree into a QPainter for one moment of media time. The paint() overloads end in
 * one that fills a LayerPaintContext, flips the painter to y-up and starts drawTree() at the root.
 * For each layer drawTree() works out local time, presentation and transform, draws the shadow,
 * sets up clip or mask, and hands over to drawLayerBody(), which draws the layer and calls
 * drawTree() for its sublayers. The context is shared by the whole recursion, so whoever changes
 * its direct target, clip or group flag for a subtree puts the old value back. The baked shadow
 * outlives the frame, in the layer itself.
 */
#include "platform/layers/LayerPainter.h"

#include "platform/layers/DeferredClear.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/SpriteBlitter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box blurs approximate a Gaussian; each pass runs along rows, then
// columns, of a premultiplied image.
void boxBlurPass(QImage& img, int radius, bool horizontal)
{
    // Radius 0 leaves the image as it is; a window of one pixel would only copy it.
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The results are written over the source, so each line is read from this copy; otherwise the
    // window would take in pixels that are already blurred.
    std::vector<QRgb> buffer(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto px = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(line))[i]
                              : reinterpret_cast<QRgb*>(img.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            buffer[size_t(i)] = px(i);
        // Running sums over the window make the cost per pixel independent of the radius. All four
        // channels are cut down by the same divisor, so no colour can exceed its alpha and the
        // image stays validly premultiplied.
        int sa = 0, sr = 0, sg = 0, sb = 0;
        auto add = [&](int i, int sign) {
            // Pixels beyond the ends count as transparent, but the divisor stays the full window,
            // so the picture fades out towards the image edge.
            if (i < 0 || i >= length)
                return;
            const QRgb c = buffer[size_t(i)];
            sa += sign * qAlpha(c);
            sr += sign * qRed(c);
            sg += sign * qGreen(c);
            sb += sign * qBlue(c);
        };
        // Fills the window centred on pixel 0, so that the loop below can write first and slide
        // afterwards.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            // With radius 1 the window is 3: alphas 0, 0, 255, 0, 0 become 0, 85, 85, 85, 0. After
            // the write the window moves on by one, dropping its oldest pixel and taking in the
            // next.
            px(i) = qRgba(sr / window, sg / window, sb / window, sa / window);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

QPainterPath roundedBounds(const QRectF& r, double radius)
{
    QPainterPath path;
    if (radius > 0.0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

} // namespace

// Holds only references, so it is cheap to make one per target: a general mask builds further ones
// around offscreen painters, sharing the same context and therefore the same counters and pass.
struct LayerPainter::Painter
{
    QPainter& painter;
    LayerPaintContext& context;

    // Before drawing anything but particles blitted top down.
    void settle()
    {
        if (context.pendingClear)
            context.pendingClear->clearAll();
    }
    void drawShadow(const Layer& layer, const LayerPresentation& p, const QRectF& bounds, double opacity);
    void drawTree(Layer& layer, double parentTime, double parentOpacity);
    // `placesOnly`: in the particles pass, a layer that is not (in) a group of
    // particles only places its sublayers.
    void drawLayerBody(Layer& layer, const LayerPresentation& p, double localTime, double opacity, bool placesOnly);
};

// Maps y-up points to y-down view points, y becoming viewHeight - y: in a view 100 high, y = 10
// lands on 90. Pictures drawn under it appear upside down unless they are flipped back, as
// drawShadow() does.
QTransform LayerPainter::flip(double viewHeight)
{
    return QTransform(1, 0, 0, -1, 0, viewHeight);
}

LayerPaintContext LayerPainter::paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                      double mediaTime)
{
    return paint(painter, root, viewSize, mediaTime, nullptr);
}

LayerPaintContext LayerPainter::paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                      double mediaTime, std::vector<QRect>* particleRects,
                                      DeferredClear* pendingClear)
{
    return paint(painter, root, viewSize, mediaTime, particleRects, pendingClear, LayerPaintContext::Pass::All);
}

LayerPaintContext LayerPainter::paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                      double mediaTime, std::vector<QRect>* particleRects,
                                      DeferredClear* pendingClear, LayerPaintContext::Pass pass,
                                      std::vector<quint64>* particleLooks)
{
    LayerPaintContext context;
    context.pass = pass;
    context.mediaTime = mediaTime;
    context.particleRects = particleRects;
    context.particleLooks = particleLooks;
    context.pendingClear = pendingClear;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Combined with the painter's present transform rather than replacing it: a point is flipped
    // first, then goes through whatever scale or offset the caller had set.
    painter.setTransform(flip(viewSize.height()), true);

    // Direct blits bypass the painter, so they are offered only if the painter would do nothing
    // more than source-over within one rectangle. A clip of several rectangles cannot be told in
    // directClip, and leaves directTarget null.
    if (QPaintEngine* engine = painter.paintEngine()) {
        QPaintDevice* device = engine->paintDevice();
        if (device && device->devType() == QInternal::Image
            && painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
            auto* image = static_cast<QImage*>(device);
            if (SpriteBlitter::supports(*image)) {
                bool simple = true;
                QRect clip = image->rect();
                if (painter.hasClipping()) {
                    // The painter's clip comes in logical coordinates and directClip is in device
                    // pixels, hence the mapping.
                    const QRegion region = painter.deviceTransform().map(painter.clipRegion());
                    simple = region.rectCount() <= 1;
                    clip &= region.boundingRect();
                }
                const QRegion system = engine->systemClip();
                // An empty system clip is taken as no restriction, not as a clip that hides
                // everything.
                if (!system.isEmpty()) {
                    simple = simple && system.rectCount() == 1;
                    clip &= system.boundingRect();
                }
                if (simple) {
                    context.directTarget = image;
                    context.directClip = clip;
                }
            }
        }
    }
    Painter{painter, context}.drawTree(root, mediaTime, 1.0);
    // Rows that no layer had a reason to clear would otherwise keep what was in the target before.
    if (pendingClear)
        pendingClear->clearAll();
    painter.restore();
    return context;
}

// Draws one layer and everything beneath it. `parentTime` is the superlayer's local time and
// `parentOpacity` the product of the opacities above. The returns up to the opacity test come
// before any painter state is changed; past that point each exit must restore the world transform,
// direct target and clip, since the next sibling starts from them.
void LayerPainter::Painter::drawTree(Layer& layer, double parentTime, double parentOpacity)
{
    // Comes before resolvePendingTimes(), so painting does not start the pending animations of a
    // hidden layer or of its sublayers.
    if (layer.m_hidden)
        return;
    const bool particles = dynamic_cast<const EmitterLayer*>(&layer) != nullptr || layer.isParticleGroup();
    // Drops the whole subtree, so the sublayers of a particle group are missing from the still
    // picture too.
    if (particles && context.pass == LayerPaintContext::Pass::Still)
        return;
    // In the particles pass only particles draw; the rest only place them.
    const bool placesOnly = !particles && !context.inParticleGroup && context.pass == LayerPaintContext::Pass::Particles;
    const double local = layer.localFromParentTime(parentTime);
    // A tree drawn without a host starts its pending clocks at first sight.
    layer.resolvePendingTimes(local);
    const LayerPresentation p = layer.presentationAtLocalTime(local);
    // Opacity is multiplied down the tree and applied to each layer separately: 0.5 within 0.5
    // draws at 0.25. A subtree is not flattened first, so overlapping translucent sublayers show
    // through each other. Zero ends the descent, as nothing beneath could show.
    const double opacity = parentOpacity * p.opacity;
    if (opacity <= 0.0)
        return;

    // Only the size is animated here; the origin of the bounds and the anchor point are the model
    // values.
    const QRectF bounds(layer.m_bounds.topLeft(), p.boundsSize);
    const double ax = bounds.x() + layer.m_anchor.x() * bounds.width();
    const double ay = bounds.y() + layer.m_anchor.y() * bounds.height();
    // Qt applies the left factor first: move the anchor to the origin, transform about it, then
    // move it to the position. With bounds of 100 x 40, anchor (0.5, 0.5), position (200, 100) and
    // no transform, the anchor (50, 20) lands on (200, 100) and the lower left corner on (150,
    // 80).
    const QTransform toSuper = QTransform::fromTranslate(-ax, -ay) * p.transform
        * QTransform::fromTranslate(p.position.x(), p.position.y());

    const QTransform saved = painter.worldTransform();
    painter.setWorldTransform(toSuper * saved);
    ++context.layersDrawn;

    // Drawn before the clip is set, so that neither masksToBounds nor the mask of this layer cuts
    // off its own shadow, which lies mostly outside the bounds.
    if (!placesOnly && layer.m_shadowOpacity > 0.0 && layer.m_shadowColor.alpha() > 0) {
        settle();
        drawShadow(layer, p, bounds, opacity);
    }

    const Layer* mask = layer.m_mask.get();
    const auto* shapeMask = dynamic_cast<const ShapeLayer*>(mask);
    const bool clipped = layer.m_masksToBounds || mask;
    QImage* const savedTarget = context.directTarget;
    const QRect savedClip = context.directClip;
    if (clipped) {
        painter.save();
        // Direct blits stay allowed under a device-aligned rectangle only.
        const QTransform device = painter.deviceTransform();
        if (!mask && layer.m_cornerRadius <= 0.0 && device.m12() == 0.0 && device.m21() == 0.0) {
            const QRectF r = device.mapRect(bounds);
            // Edges are rounded to whole pixels, and the 1 is taken off because QRect's second
            // corner is inclusive: edges at 10.4 and 50.6 become 10 and 51, that is pixels 10 to
            // 50.
            context.directClip &= QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                                        QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1));
        } else {
            // Rounded corners, rotation and masks cannot be expressed as a device rectangle, so
            // everything beneath has to go through the painter, which knows the clip.
            context.directTarget = nullptr;
        }
    }
    if (layer.m_masksToBounds) {
        if (layer.m_cornerRadius > 0.0)
            painter.setClipPath(roundedBounds(bounds, layer.m_cornerRadius), Qt::IntersectClip);
        else
            painter.setClipRect(bounds, Qt::IntersectClip);
    }
    // A shape mask without sublayers is cheaper as a clip path and is handled further down. Any
    // other mask needs its real alpha, and so two offscreen images.
    if (mask && (!shapeMask || !mask->m_sublayers.empty())) {
        settle();
        // A general mask: draw the layer apart, keep it where the mask has
        // alpha, then put the result in place.
        const QTransform device = painter.deviceTransform();
        // Covers the device pixels of the bounds only, so sublayers reaching outside are cut off
        // under such a mask even without masksToBounds. An area that comes out empty skips the
        // drawing but still goes through the restoring below.
        const QRect area = device.mapRect(bounds).toAlignedRect().intersected(
            QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()) * 2));
        if (!area.isEmpty()) {
            QImage off(area.size(), QImage::Format_ARGB32_Premultiplied);
            off.fill(Qt::transparent);
            {
                QPainter op(&off);
                op.setRenderHints(painter.renderHints());
                // The same device transform, shifted so that the area's top left pixel becomes (0,
                // 0): with an area at (120, 40), device pixel (130, 50) is drawn at (10, 10).
                op.setWorldTransform(device * QTransform::fromTranslate(-area.x(), -area.y()));
                context.directTarget = &off;
                context.directClip = off.rect();
                // Particles drawn apart land somewhere in `area`.
                std::vector<QRect>* const particleRects = context.particleRects;
                // Rectangles recorded in here would be in the offscreen image's pixels. Recording
                // is switched off, and the whole area is recorded once afterwards, with look 0
                // because its pixels cannot be told apart by a number.
                context.particleRects = nullptr;
                Painter inner{op, context};
                inner.drawLayerBody(layer, p, local, opacity, placesOnly);
                // The mask is drawn next, with its own painter; a target still pointing at `off`
                // would let its pictures be blitted into the layer's image.
                context.directTarget = nullptr;
                context.particleRects = particleRects;
                context.recordParticle(area);
            }
            QImage maskImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            maskImage.fill(Qt::transparent);
            {
                // The mask is placed in this layer's bounds space; where it
                // draws nothing, nothing shows.
                QPainter mp(&maskImage);
                mp.setRenderHints(painter.renderHints());
                mp.setWorldTransform(device * QTransform::fromTranslate(-area.x(), -area.y()));
                std::vector<QRect>* const particleRects = context.particleRects;
                context.particleRects = nullptr;
                // The mask hangs below this layer in time, so pausing the layer pauses its mask.
                // It starts at opacity 1, because the layer's opacity is already in `off`.
                Painter{mp, context}.drawTree(*layer.m_mask, local, 1.0);
                context.particleRects = particleRects;
            }
            {
                QPainter op(&off);
                // Multiplies what is in `off` by the mask's alpha: a pixel of alpha 200 under a
                // mask alpha of 128 is left with about 100.
                op.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                op.drawImage(0, 0, maskImage);
            }
            const QTransform world = painter.worldTransform();
            // The device transform is the world transform followed by the device's own part, such
            // as a pixel ratio. Setting the world to the inverse of that part makes the total the
            // identity, so `off` lands pixel for pixel on `area`. With a ratio of 2 the world
            // becomes a scale of 0.5.
            const QTransform deviceOnly = world.inverted() * device;
            painter.setWorldTransform(deviceOnly.inverted());
            // The opacity went in when the body was drawn into `off`; using it again here would
            // apply it twice.
            painter.setOpacity(1.0);
            painter.drawImage(area.topLeft(), off);
            painter.setWorldTransform(world);
        }
        // Matches the save() above, as a layer with a mask always counts as clipped.
        painter.restore();
        painter.setWorldTransform(saved);
        context.directTarget = savedTarget;
        context.directClip = savedClip;
        return;
    }
    if (shapeMask) {
        // A shape mask is a soft-edged clip path.
        const LayerPresentation mp = shapeMask->presentationAtLocalTime(local);
        const QRectF mb(shapeMask->m_bounds.topLeft(), mp.boundsSize);
        const double mx = mb.x() + shapeMask->m_anchor.x() * mb.width();
        const double my = mb.y() + shapeMask->m_anchor.y() * mb.height();
        // Places the mask as a layer is placed in its superlayer, anchor and position included,
        // which brings its path into this layer's bounds space. Just the path and its fill rule
        // are used; the mask's opacity and colours have no effect.
        const QTransform maskToLayer = QTransform::fromTranslate(-mx, -my) * mp.transform
            * QTransform::fromTranslate(mp.position.x(), mp.position.y());
        QPainterPath path = shapeMask->path();
        path.setFillRule(shapeMask->fillRule());
        painter.setClipPath(maskToLayer.map(path), Qt::IntersectClip);
    }
    drawLayerBody(layer, p, local, opacity, placesOnly);
    if (clipped)
        painter.restore();
    painter.setWorldTransform(saved);
    context.directTarget = savedTarget;
    context.directClip = savedClip;
}

// Draws from back to front: background, own content, sublayers, border. It expects the transform
// and clip to be set already, which lets drawTree() use it both on the real target and on an
// offscreen image.
void LayerPainter::Painter::drawLayerBody(Layer& layer, const LayerPresentation& p, double local, double opacity,
                                          bool placesOnly)
{
    const QRectF bounds(layer.m_bounds.topLeft(), p.boundsSize);
    const QTransform here = painter.worldTransform();
    painter.setOpacity(opacity);
    // Clearing may be left to the particles only when an emitter draws nothing else first: no
    // contents image, no fading and no background. With `placesOnly` this layer draws nothing, so
    // the decision is left to its sublayers.
    if (context.pendingClear && !context.pendingClear->isDone() && !placesOnly) {
        // Only an emitter's particles know to clear as they go.
        const bool particlesOnly = dynamic_cast<const EmitterLayer*>(&layer) && layer.m_contents.isNull()
            && !p.fading && !(layer.m_backgroundColor.isValid() && layer.m_backgroundColor.alpha() > 0);
        if (!particlesOnly)
            settle();
    }
    if (!placesOnly && layer.m_backgroundColor.isValid() && layer.m_backgroundColor.alpha() > 0) {
        if (layer.m_cornerRadius > 0.0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(layer.m_backgroundColor);
            painter.drawRoundedRect(bounds, layer.m_cornerRadius, layer.m_cornerRadius);
        } else {
            painter.fillRect(bounds, layer.m_backgroundColor);
        }
    }
    if (!placesOnly)
        layer.drawContent(painter, p, local, context);

    const auto& subs = layer.m_sublayers;
    const bool wasInGroup = context.inParticleGroup;
    // Handed down to all descendants, so that in the particles pass they draw instead of only
    // placing their sublayers. It is put back afterwards, because the siblings drawn next may not
    // be in a group.
    context.inParticleGroup = wasInGroup || layer.isParticleGroup();
    if (!subs.empty()) {
        if (layer.m_hasZ) {
            std::vector<Layer*> order;
            order.reserve(subs.size());
            for (const LayerPtr& s : subs)
                order.push_back(s.get());
            // Must be stable: layers of equal zPosition keep their order in the list. A, B, C with
            // z 1, 0, 1 are drawn as B, A, C. The plain pointers stay valid because the sublayer
            // list owns the layers.
            std::stable_sort(order.begin(), order.end(),
                             [](const Layer* a, const Layer* b) { return a->m_zPosition < b->m_zPosition; });
            for (Layer* s : order)
                drawTree(*s, local, opacity);
        } else {
            // Copy: a sublayer may not change the list while drawn, but be safe
            // against a completion-free mutation through shared pointers.
            for (size_t i = 0; i < subs.size(); ++i)
                drawTree(*subs[i], local, opacity);
        }
        painter.setWorldTransform(here);
        // Each sublayer leaves its own opacity on the painter; the border must be drawn with this
        // layer's.
        painter.setOpacity(opacity);
    }
    context.inParticleGroup = wasInGroup;
    if (!placesOnly && layer.m_borderWidth > 0.0 && layer.m_borderColor.alpha() > 0) {
        settle();
        // The border lies inside the bounds, over the sublayers.
        const double half = layer.m_borderWidth / 2.0;
        const QRectF inner = bounds.adjusted(half, half, -half, -half);
        painter.setPen(QPen(layer.m_borderColor, layer.m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        // The line's radius shrinks by the same half, which keeps the outer edge on the layer's
        // own corner: radius 10 with a border of 4 gives 8. Half the width or less comes out as
        // square corners.
        const double radius = std::max(0.0, layer.m_cornerRadius - half);
        if (radius > 0.0)
            painter.drawRoundedRect(inner, radius, radius);
        else
            painter.drawRect(inner);
        painter.setPen(Qt::NoPen);
    }
}

// Bakes a blurred silhouette in the shadow colour into the layer's cache when needed, then draws
// it with the offset. Shadow offset, shadow opacity and the layer's rotation are applied only when
// drawing, so changing them does not bake again; a changing scale does so every frame.
void LayerPainter::Painter::drawShadow(const Layer& layer, const LayerPresentation& p, const QRectF& bounds, double opacity)
{
    const QTransform device = painter.deviceTransform();
    // The root of the area factor gives one scale for both directions and ignores rotation and the
    // y flip: a doubled, flipped view has determinant -4 and gives 2.
    const double scale = std::sqrt(std::abs(device.determinant()));
    const double blur = std::max(0.0, layer.m_shadowRadius) * scale;
    // Room for the blur to spread. Three passes of radius blur / 2 reach 1.5 times the blur: a
    // blur of 6 gives radius 3, a reach of 9 and a margin of 10. A smaller margin would cut the
    // shadow off in a straight edge.
    const int margin = int(std::ceil(blur * 1.5)) + 1;

    QPainterPath silhouette;
    bool useContents = false;
    if (layer.m_shadowPath)
        silhouette = *layer.m_shadowPath;
    else if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer))
        silhouette = shape->path();
    else if (layer.m_backgroundColor.isValid() && layer.m_backgroundColor.alpha() > 0)
        silhouette = roundedBounds(bounds, layer.m_cornerRadius);
    else if (!layer.m_contents.isNull())
        useContents = true;
    // A shape layer is judged by its path alone, so one with an empty path has no shadow even when
    // it has a background.
    if (silhouette.isEmpty() && !useContents)
        return;

    const QRectF shapeBox = useContents ? bounds : silhouette.boundingRect();
    // The shadow is baked in the layer's own space at device scale, keyed by
    // what shapes it; a moving layer reuses it.
    const quint64 key = qHashMulti(0, scale, blur, shapeBox.x(), shapeBox.y(), shapeBox.width(),
                                   shapeBox.height(), layer.m_shadowColor.rgba(),
                                   silhouette.elementCount(), useContents ? layer.m_contents.cacheKey() : 0);
    if (layer.m_shadowCache.isNull() || layer.m_shadowCacheKey != key) {
        const QSize size(int(std::ceil(shapeBox.width() * scale)) + 2 * margin,
                         int(std::ceil(shapeBox.height() * scale)) + 2 * margin);
        // A shadow that would need more than 4096 pixels either way is left out altogether, which
        // bounds the memory kept per layer.
        if (size.width() <= 0 || size.height() <= 0 || size.width() > 4096 || size.height() > 4096)
            return;
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter sp(&img);
            sp.setRenderHint(QPainter::Antialiasing);
            // y-up shape space to the image (y down), with the margin.
            sp.setTransform(QTransform::fromTranslate(-shapeBox.x(), -shapeBox.bottom())
                            * QTransform::fromScale(scale, -scale)
                            * QTransform::fromTranslate(margin, margin));
            QColor c = layer.m_shadowColor;
            // Baked opaque, since the colour's alpha is applied with the opacity when the shadow
            // is drawn; leaving it in would count it twice.
            c.setAlpha(255);
            if (useContents) {
                // The picture and the image both run y-down, so it is drawn without the flip.
                // SourceIn then replaces its colours with the shadow colour and keeps its alpha.
                sp.setTransform(QTransform::fromTranslate(margin, margin));
                sp.drawImage(QRectF(0, 0, shapeBox.width() * scale, shapeBox.height() * scale), layer.m_contents);
                sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                sp.fillRect(img.rect(), c);
            } else {
                sp.fillPath(silhouette, c);
            }
        }
        const int r = std::max(0, int(std::lround(blur / 2.0)));
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(img, r, true);
            boxBlurPass(img, r, false);
        }
        layer.m_shadowCache = img;
        layer.m_shadowCacheRect = shapeBox;
        layer.m_shadowCacheKey = key;
    }
    const QRectF box = layer.m_shadowCacheRect;
    // The margin is in device pixels and the target in layer points: 10 pixels at scale 2 are 5
    // points on each side.
    const double m = margin / scale;
    const QRectF target(box.x() - m + layer.m_shadowOffset.width(), box.y() - m + layer.m_shadowOffset.height(),
                        box.width() + 2 * m, box.height() + 2 * m);
    const QTransform here = painter.worldTransform();
    // Turns the y-down image upright in y-up space: its first row goes to target.bottom(), which
    // is the larger y and so the upper edge.
    painter.setWorldTransform(QTransform(1, 0, 0, -1, target.x(), target.bottom()) * here);
    painter.setOpacity(opacity * layer.m_shadowOpacity * layer.m_shadowColor.alphaF());
    painter.drawImage(QRectF(0, 0, target.width(), target.height()), layer.m_shadowCache);
    painter.setWorldTransform(here);
    painter.setOpacity(opacity);
    (void)p;
}
