/*
 * Keeps a tree of layers, each with its own geometry, look, clock and running animations, and
 * draws a layer's picture. A setter that changes something calls setNeedsDisplay, which gives the
 * layer a new generation number and tells the host found through the root. Time runs down the
 * tree: media time becomes a layer's local time by way of its ancestors, and animations begin,
 * progress and end in that local time. The stored properties stay as set; presentationAtLocalTime
 * copies them and lets the animations change the copy.
 */
#include "platform/layers/Layer.h"

#include "platform/layers/AnimationCompletions.h"
#include "platform/layers/ContentsSprites.h"
#include "platform/layers/LayerPaintContext.h"
#include "platform/layers/SpriteBlitter.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/MediaClock.h"
#include "platform/layers/Transition.h"
#include "platform/layers/TransactionGroup.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Stores `value`; true when it differs from what was there. A setter given
// the value the layer already has marks nothing for repainting.
template<typename T, typename V>
bool changes(T& field, const V& value)
{
    // Qt compares points, sizes and rectangles with a small tolerance, so a difference within it
    // counts as no change and the old value stays.
    if (field == value)
        return false;
    field = value;
    return true;
}

// One counter for all layers, so a generation number is not shared by two layers or by two states
// of one layer.
std::atomic<quint64> s_generations{0};

} // namespace

Layer::Layer()
    : m_displayGeneration(++s_generations)
{
}

Layer::~Layer()
{
    // A child can outlive this layer through another owner, and its plain back pointer would then
    // dangle.
    for (const LayerPtr& child : m_sublayers)
        child->m_superlayer = nullptr;
    for (Running& running : m_animations)
        finishRunning(running, false);
}

// --- tree

void Layer::addSublayer(const LayerPtr& layer)
{
    insertSublayer(layer, int(m_sublayers.size()));
}

void Layer::insertSublayer(const LayerPtr& layer, int index)
{
    if (!layer || layer.get() == this)
        return;
    const LayerPtr keep = layer;   // removeFromSuperlayer may drop the last owner
    keep->removeFromSuperlayer();
    // Clamped only after the removal, which may have shortened this same list: adding again a
    // child of a three-child layer passes index 3, the list drops to two, and the child goes in at
    // 2, the new end.
    index = std::clamp(index, 0, int(m_sublayers.size()));
    m_sublayers.insert(m_sublayers.begin() + index, keep);
    keep->m_superlayer = this;
    updateHasZ();
    // Animations that were added while the subtree had no host get their begin time now. The
    // subtree expects its parent's time, which is this layer's local time.
    if (isInHostedTree())
        keep->resolveSubtree(localTime(MediaClock::now()));
    setNeedsDisplay();
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = m_superlayer;
    if (!parent)
        return;
    parent->setNeedsDisplay();
    // The parent's list may hold the last reference, and m_superlayer is still written after the
    // erase.
    const LayerPtr keep = shared_from_this();
    auto& list = parent->m_sublayers;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    m_superlayer = nullptr;
    parent->updateHasZ();
}

void Layer::removeAllSublayers()
{
    // The old list keeps the children alive until their back pointers are cleared.
    const std::vector<LayerPtr> old = std::move(m_sublayers);
    m_sublayers.clear();
    for (const LayerPtr& child : old)
        child->m_superlayer = nullptr;
    m_hasZ = false;
    setNeedsDisplay();
}

const Layer* Layer::rootLayer() const
{
    const Layer* l = this;
    while (l->m_superlayer)
        l = l->m_superlayer;
    return l;
}

LayerHost* Layer::host() const
{
    return rootLayer()->m_host;
}

bool Layer::isInHostedTree() const
{
    return host() != nullptr;
}

void Layer::setNeedsDisplay()
{
    // The number changes even without a host, so changes made before the layer joins a tree are
    // recorded too.
    m_displayGeneration = ++s_generations;
    if (LayerHost* h = host())
        h->setNeedsDisplay();
}

void Layer::updateHasZ()
{
    m_hasZ = std::any_of(m_sublayers.begin(), m_sublayers.end(),
                         [](const LayerPtr& l) { return l->m_zPosition != 0.0; });
}

void Layer::resolveSubtree(double parentTime)
{
    // Each level turns its parent's time into its own before handing it down, so a child's
    // animations begin on the child's clock.
    const double local = localFromParentTime(parentTime);
    resolvePendingTimes(local);
    for (const LayerPtr& child : m_sublayers)
        child->resolveSubtree(local);
}

// --- geometry

void Layer::setBounds(const QRectF& bounds)
{
    if (changes(m_bounds, bounds))
        setNeedsDisplay();
}

void Layer::setPosition(const QPointF& position)
{
    if (changes(m_position, position))
        setNeedsDisplay();
}

void Layer::setAnchorPoint(const QPointF& anchor)
{
    if (changes(m_anchor, anchor))
        setNeedsDisplay();
}

void Layer::setZPosition(double z)
{
    if (z == m_zPosition)
        return;
    m_zPosition = z;
    // The superlayer caches whether some child has a nonzero z, so it must look again whenever one
    // changes.
    if (m_superlayer)
        m_superlayer->updateHasZ();
    setNeedsDisplay();
}

void Layer::setAffineTransform(const QTransform& transform)
{
    if (changes(m_transform, transform))
        setNeedsDisplay();
}

QTransform Layer::transformToSuperlayer() const
{
    // The anchor point is moved to the origin, transformed there, then put at the position, so the
    // transform turns and scales around the anchor. Bounds of 100 x 50 at the origin with anchor
    // (0.5, 0.5) and position (200, 100) give a frame starting at (150, 75).
    const double ax = m_bounds.x() + m_anchor.x() * m_bounds.width();
    const double ay = m_bounds.y() + m_anchor.y() * m_bounds.height();
    return QTransform::fromTranslate(-ax, -ay) * m_transform
        * QTransform::fromTranslate(m_position.x(), m_position.y());
}

QRectF Layer::frame() const
{
    return transformToSuperlayer().mapRect(m_bounds);
}

void Layer::setFrame(const QRectF& frame)
{
    // As for an untransformed layer: the size goes to the bounds, the
    // anchor goes to the matching point of the frame.
    const QRectF bounds(m_bounds.topLeft(), frame.size());
    // A frame at (10, 20) of 100 x 40 with anchor (0.5, 0.5) gives position (60, 40).
    const QPointF position(frame.x() + m_anchor.x() * frame.width(), frame.y() + m_anchor.y() * frame.height());
    const bool sized = changes(m_bounds, bounds);
    // The position comes first in the condition: were sized tested first, a new size would skip
    // storing the position.
    if (changes(m_position, position) || sized)
        setNeedsDisplay();
}

// --- appearance

void Layer::setOpacity(double opacity)
{
    if (changes(m_opacity, opacity))
        setNeedsDisplay();
}

void Layer::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    setNeedsDisplay();
}

void Layer::setMasksToBounds(bool masks)
{
    if (changes(m_masksToBounds, masks))
        setNeedsDisplay();
}

void Layer::setBackgroundColor(const QColor& color)
{
    if (changes(m_backgroundColor, color))
        setNeedsDisplay();
}

void Layer::setCornerRadius(double radius)
{
    if (changes(m_cornerRadius, radius))
        setNeedsDisplay();
}

void Layer::setBorderWidth(double width)
{
    if (changes(m_borderWidth, width))
        setNeedsDisplay();
}

void Layer::setBorderColor(const QColor& color)
{
    if (changes(m_borderColor, color))
        setNeedsDisplay();
}

void Layer::setContents(const QImage& image)
{
    // The same picture shares its data and key; comparing pixels would cost
    // more than the repaint saved.
    if (image.cacheKey() == m_contents.cacheKey())
        return;
    m_contents = image;
    setNeedsDisplay();
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    if (changes(m_gravity, gravity))
        setNeedsDisplay();
}

void Layer::setContentsScale(double scale)
{
    // A scale of zero or less is stored as 1, since drawing divides by it.
    if (changes(m_contentsScale, scale > 0.0 ? scale : 1.0))
        setNeedsDisplay();
}

void Layer::setShadowColor(const QColor& color)
{
    if (changes(m_shadowColor, color))
        setNeedsDisplay();
}

void Layer::setShadowOpacity(double opacity)
{
    if (changes(m_shadowOpacity, opacity))
        setNeedsDisplay();
}

void Layer::setShadowOffset(const QSizeF& offset)
{
    if (changes(m_shadowOffset, offset))
        setNeedsDisplay();
}

void Layer::setShadowRadius(double radius)
{
    if (changes(m_shadowRadius, radius))
        setNeedsDisplay();
}

void Layer::setShadowPath(const std::optional<QPainterPath>& path)
{
    if (changes(m_shadowPath, path))
        setNeedsDisplay();
}

void Layer::setMask(const LayerPtr& mask)
{
    if (changes(m_mask, mask))
        setNeedsDisplay();
}

// --- time

double Layer::localFromParentTime(double parentTime) const
{
    // With begin time 2, speed 2 and offset 1, parent time 5 becomes (5 - 2) * 2 + 1 = 7.
    return (parentTime - m_beginTime) * m_speed + m_timeOffset;
}

double Layer::localTime(double mediaTime) const
{
    const double parentTime = m_superlayer ? m_superlayer->localTime(mediaTime) : mediaTime;
    return localFromParentTime(parentTime);
}

// Inverse of localTime: undoes this layer's mapping first, then climbs to the root. With the
// numbers above, local 7 gives (7 - 1) / 2 + 2 = 5 in the parent.
double Layer::mediaFromLocal(double local) const
{
    // A frozen layer maps every moment of its parent to one local time; the
    // begin time is the moment it froze.
    const double parentTime = m_speed != 0.0 ? (local - m_timeOffset) / m_speed + m_beginTime : m_beginTime;
    return m_superlayer ? m_superlayer->mediaFromLocal(parentTime) : parentTime;
}

double Layer::convertTime(double t, const Layer* from) const
{
    // Without a source layer, t is taken as media time.
    const double media = from ? from->mediaFromLocal(t) : t;
    return localTime(media);
}

double Layer::currentTime() const
{
    return localTime(MediaClock::now());
}

bool Layer::isTimeRunning() const
{
    // One frozen ancestor stops the clocks of everything below it.
    for (const Layer* l = this; l; l = l->m_superlayer) {
        if (l->m_speed == 0.0)
            return false;
    }
    return true;
}

void Layer::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    // The mapping is anchored again at the present moment, so local time goes on without a jump.
    // Freezing at parent time 10 and local 10 stores 10 in both fields and holds local time at 10;
    // resuming at parent time 15 stores begin 15 and offset 10, so parent time 16 gives local 11.
    const double now = MediaClock::now();
    const double parentTime = m_superlayer ? m_superlayer->localTime(now) : now;
    const double local = localFromParentTime(parentTime);
    m_beginTime = parentTime;
    m_timeOffset = local;
    m_speed = speed;
    setNeedsDisplay();
}

void Layer::setBeginTime(double t)
{
    // Unlike setSpeed, this keeps the other time fields, so the layer's local time jumps.
    if (changes(m_beginTime, t))
        setNeedsDisplay();
}

void Layer::setTimeOffset(double t)
{
    if (changes(m_timeOffset, t))
        setNeedsDisplay();
}

// --- animation

void Layer::addAnimation(const Animation& animation, const QString& key)
{
    Running running;
    running.key = key;
    running.animation = animation.clone();
    // A transition fades from the picture held at this moment, so the new picture has to be set
    // after the animation is added.
    if (auto* transition = dynamic_cast<Transition*>(running.animation.get()))
        transition->setFromContents(m_contents);
    // A begin time of 0 means not set. Without a host the choice is put off until
    // resolvePendingTimes or processAnimations supplies a local time.
    if (running.animation->beginTime() == 0.0) {
        if (isInHostedTree())
            running.animation->setBeginTime(currentTime());
        else
            running.pendingBegin = true;
    }
    // The group counts the new animation before the one with the same key is removed, so a
    // replacement within one group does not release it while the newcomer is uncounted.
    running.group = currentTransactionGroup();
    if (running.group)
        ++running.group->outstanding;

    if (!key.isEmpty())
        removeAnimation(key);
    m_animations.push_back(std::move(running));
    setNeedsDisplay();
}

void Layer::finishRunning(Running& running, bool finished, double endedAt)
{
    // An entry without an animation has already been finished; its completion and group must not
    // be served twice.
    if (!running.animation)
        return;
    if (const Animation::Completion& completion = running.animation->completion()) {
        // The lambda holds its own copy of the completion, because the animation that owns it is
        // destroyed below.
        AnimationCompletions::post([completion, finished] { completion(finished); }, endedAt);
    }
    if (running.group) {
        running.group->release();
        running.group.reset();
    }
    running.animation.reset();
}

void Layer::removeAnimation(const QString& key)
{
    // Animations without a key cannot be removed one by one; they leave when they end, with
    // removeAllAnimations or with the layer.
    if (key.isEmpty())
        return;
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Running& r) { return r.key == key; });
    if (it == m_animations.end())
        return;
    // Taken out of the list before it is finished, so the list no longer shows it once its group
    // is released.
    Running removed = std::move(*it);
    m_animations.erase(it);
    finishRunning(removed, false);
    setNeedsDisplay();
}

void Layer::removeAllAnimations()
{
    std::vector<Running> removed = std::move(m_animations);
    m_animations.clear();
    for (Running& r : removed)
        finishRunning(r, false);
    setNeedsDisplay();
}

const Animation* Layer::animation(const QString& key) const
{
    for (const Running& r : m_animations) {
        if (r.key == key)
            return r.animation.get();
    }
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const Running& r : m_animations) {
        if (!r.key.isEmpty())
            keys.append(r.key);
    }
    return keys;
}

LayerPresentation Layer::presentation() const
{
    return presentationAt(MediaClock::now());
}

LayerPresentation Layer::presentationAt(double mediaTime) const
{
    return presentationAtLocalTime(localTime(mediaTime));
}

LayerPresentation Layer::presentationAtLocalTime(double local) const
{
    LayerPresentation p;
    p.position = m_position;
    p.boundsSize = m_bounds.size();
    p.opacity = m_opacity;
    p.transform = m_transform;
    // Animations apply in the order they were added, each to what the earlier ones left in p. A
    // pending one is shown at its first moment.
    for (const Running& r : m_animations) {
        const double since = r.pendingBegin ? 0.0 : local - r.animation->beginTime();
        r.animation->apply(p, since);
    }
    return p;
}

bool Layer::isAnimatingAt(double local) const
{
    for (const Running& r : m_animations) {
        if (r.pendingBegin)
            return true;
        const Animation& a = *r.animation;
        // An animation yet to begin has a negative active time and so counts as animating; one
        // with speed 0 does not, as its picture stands still.
        const double active = (local - a.beginTime()) * a.speed();
        if (active < a.activeDuration() && a.speed() != 0.0)
            return true;
    }
    return false;
}

// Starts pending animations, retires the ended ones and returns the earliest end still ahead in
// local time, or infinity when there is none to wait for.
double Layer::processAnimations(double local)
{
    double nextEnd = std::numeric_limits<double>::infinity();
    bool changed = false;
    // No increment here: after an erase the next animation sits at the same index.
    for (size_t i = 0; i < m_animations.size();) {
        Running& r = m_animations[i];
        if (r.pendingBegin) {
            r.animation->setBeginTime(local);
            r.pendingBegin = false;
        }
        const Animation& a = *r.animation;
        const double active = (local - a.beginTime()) * a.speed();
        const double total = a.activeDuration();
        if (active >= total) {
            // The move hands over the animation pointer, so the reference a stays valid until
            // finishRunning destroys the animation.
            Running done = std::move(r);
            m_animations.erase(m_animations.begin() + ptrdiff_t(i));
            // The completion gets the moment the animation really ended, not that of this frame:
            // begin 2, active duration 6 and speed 2 give local time 5, which is then mapped to
            // media time.
            const double endLocal = a.speed() != 0.0 ? a.beginTime() + total / a.speed() : local;
            finishRunning(done, true, mediaFromLocal(endLocal));
            changed = true;
            continue;
        }
        // Endless animations and those that are frozen or run backwards set no end to wait for.
        if (!std::isinf(total) && a.speed() > 0.0)
            nextEnd = std::min(nextEnd, a.beginTime() + total / a.speed());
        ++i;
    }
    if (changed)
        setNeedsDisplay();
    return nextEnd;
}

void Layer::resolvePendingTimes(double local)
{
    for (Running& r : m_animations) {
        if (r.pendingBegin) {
            r.animation->setBeginTime(local);
            r.pendingBegin = false;
        }
    }
}

void Layer::drawContent(QPainter& painter, const LayerPresentation& p, double,
                        LayerPaintContext& context) const
{
    const bool hasNew = !m_contents.isNull();
    // Without a picture of its own the layer still draws while an old one fades out.
    if (!hasNew && !(p.fading && !p.fadeFrom.isNull()))
        return;
    const QRectF bounds(m_bounds.topLeft(), p.boundsSize);

    auto targetFor = [&](const QImage& image) {
        const double scale = m_contentsScale > 0.0 ? m_contentsScale : 1.0;
        // Size in layer units: a 200 x 100 picture at contents scale 2 measures 100 x 50.
        const QSizeF natural(image.width() / scale, image.height() / scale);
        switch (m_gravity) {
        case ContentsGravity::Resize:
            return bounds;
        case ContentsGravity::ResizeAspect:
        case ContentsGravity::ResizeAspectFill: {
            if (natural.isEmpty())
                return bounds;
            const double sx = bounds.width() / natural.width();
            const double sy = bounds.height() / natural.height();
            // In 100 x 100 bounds that picture has ratios 1 and 2: ResizeAspect takes 1 and fits
            // whole, ResizeAspectFill takes 2 and covers the bounds, reaching past them at the
            // sides.
            const double s = m_gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
            const QSizeF size = natural * s;
            return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                          size.width(), size.height());
        }
        case ContentsGravity::Center:
            return QRectF(bounds.center().x() - natural.width() / 2, bounds.center().y() - natural.height() / 2,
                          natural.width(), natural.height());
        }
        return bounds;
    };

    // Pictures are stored top row first; in this y-up space the top row
    // belongs at the rectangle's maxY.
    const QTransform base = painter.transform();
    const double baseOpacity = painter.opacity();
    // A small picture that is neither mirrored nor skewed goes straight
    // into the pixels, ready-made at its size and turn.
    auto drawDirect = [&](const QImage& image, const QRectF& r, double opacity) {
        if (!context.directTarget || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        // Maps picture pixels to device pixels: scaled to the target, flipped into y-up space,
        // then through the painter's own transform.
        const QTransform toDevice = QTransform::fromScale(r.width() / image.width(), r.height() / image.height())
            * QTransform(1, 0, 0, -1, r.x(), r.y() + r.height()) * painter.deviceTransform();
        const double sx = std::hypot(toDevice.m11(), toDevice.m12());
        const double sy = std::hypot(toDevice.m21(), toDevice.m22());
        // A determinant that is not positive means mirrored or flat. The dot product of the two
        // axes, measured against their lengths, shows skew.
        const double det = toDevice.m11() * toDevice.m22() - toDevice.m12() * toDevice.m21();
        if (!(det > 0.0) || std::abs(toDevice.m11() * toDevice.m21() + toDevice.m12() * toDevice.m22()) > 1e-6 * sx * sy)
            return false;
        const int w = int(std::lround(image.width() * sx));
        const int h = int(std::lround(image.height() * sy));
        // The sine is negated because device y runs downwards.
        const QImage& sprite = ContentsSprites::sprite(image, w, h, std::atan2(-toDevice.m12(), toDevice.m11()));
        if (sprite.isNull())
            return false;
        // Placed by its centre, which stays put however large the turned sprite is.
        const QPointF centre = toDevice.map(QPointF(image.width() / 2.0, image.height() / 2.0));
        const QPoint topLeft = SpriteBlitter::topLeftFor(sprite, centre);
        SpriteBlitter(*context.directTarget, context.directClip).blit(sprite, topLeft, baseOpacity * opacity, false);
        ++context.directBlits;
        return true;
    };
    auto draw = [&](const QImage& image, double opacity) {
        if (image.isNull() || opacity <= 0.0)
            return;
        const QRectF r = targetFor(image);
        if (r.isEmpty())
            return;
        // Direct drawing is left out during a fade; when it declines, the painter draws the
        // picture below.
        if (!p.fading && drawDirect(image, r, opacity))
            return;
        // Puts the picture's top row at r's maxY and lets y run down from there, before the
        // painter's own transform applies.
        painter.setTransform(QTransform(1, 0, 0, -1, r.x(), r.y() + r.height()) * base);
        painter.setOpacity(baseOpacity * opacity);
        painter.drawImage(QRectF(0, 0, r.width(), r.height()), image);
    };
    if (p.fading && p.fadeProgress < 1.0) {
        // Under an opaque new picture the old one stays whole, which makes
        // the blend exact; otherwise both fade, the old one out.
        const bool opaqueNew = hasNew && !m_contents.hasAlphaChannel();
        // At progress 0.25 an opaque new picture over the whole old one gives 0.25 new and 0.75
        // old.
        draw(p.fadeFrom, opaqueNew ? 1.0 : 1.0 - p.fadeProgress);
        draw(m_contents, p.fadeProgress);
    } else {
        draw(m_contents, 1.0);
    }
    // The caller gets its painter back with the transform and opacity it came with.
    painter.setTransform(base);
    painter.setOpacity(baseOpacity);
}
