/*
 * Walks a layer tree at one moment and collects the window rectangles it may draw into, then uses
 * them to clear an image or to work out which parts of the window differ between two frames. The
 * walk fills two lists, the clipped rectangles and one entry for each visited layer that is shown.
 * Particles are either worked out here or, when recorded, supplied from outside in device pixels,
 * while the other rectangles stay in logical pixels. A reset() must come before each new frame's
 * walk, and the comparisons need the previous frame's object intact beside the current one.
 */
#include "platform/surfaces/LayerCoverage.h"

#include "platform/surfaces/DamageBands.h"
#include "platform/layers/DeferredClear.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPresentation.h"
#include "platform/layers/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Anti-aliasing and the rounding of sprite positions reach a pixel beyond
// the exact shape.
constexpr double margin = 1.0;

// Past this share of the window, clear it all.
constexpr double allShare = 0.5;

// Rounds outward, so the result holds the whole device rectangle. At ratio 1.5, device columns 10
// to 19 become logical 6 to 13: floor(10 / 1.5) is 6 and ceil(20 / 1.5) is 14, the exclusive end.
// The + 1 below is needed because QRect::right() is the last column inside, not the one after it.
QRect toLogical(const QRect& device, double ratio)
{
    // The negated test also catches a NaN ratio, so nothing is divided by it.
    if (ratio == 1.0 || !(ratio > 0.0))
        return device;
    const int l = int(std::floor(device.left() / ratio));
    const int t = int(std::floor(device.top() / ratio));
    const int r = int(std::ceil((device.right() + 1) / ratio));
    const int b = int(std::ceil((device.bottom() + 1) / ratio));
    return QRect(l, t, r - l, b - t);
}

} // namespace

void LayerCoverage::reset(const QSize& pixels)
{
    m_window = QRect(QPoint(), pixels);
    m_all = false;
    m_particlesRecorded = false;
    m_recordedEmitters = false;
    m_area = 0;
    m_rects.clear();
    m_seen.clear();
    m_particleRects.clear();
    m_particleLooks.clear();
}

// Holds until the next reset(): later rectangles are refused and the walk stops early. The
// particle lists are kept, so readers must test m_all before they use the rectangles.
void LayerCoverage::addAll()
{
    m_all = true;
    m_rects.clear();
}

void LayerCoverage::addRect(const QRectF& rect)
{
    addRect(rect, margin);
}

// Returns the clipped rectangle for the layer's Seen entry, or an empty one when nothing was
// added. The negated comparisons also turn away NaN sizes.
QRect LayerCoverage::addRect(const QRectF& rect, double spill)
{
    if (m_all || !(rect.width() > 0.0) || !(rect.height() > 0.0))
        return {};
    const int left = int(std::floor(rect.left() - spill));
    const int top = int(std::floor(rect.top() - spill));
    const int right = int(std::ceil(rect.right() + spill));
    const int bottom = int(std::ceil(rect.bottom() + spill));
    const QRect covered = QRect(left, top, right - left, bottom - top).intersected(m_window);
    if (covered.isEmpty())
        return {};
    m_rects.push_back(covered);
    m_area += qint64(covered.width()) * covered.height();
    // The area is a plain sum, so overlaps count twice: in a 1000 by 1000 window, two identical
    // 600 by 500 rectangles sum to 600000, over the limit of 500000, though they cover only 300000
    // pixels.
    if (double(m_area) > allShare * double(m_window.width()) * double(m_window.height()))
        addAll();
    return covered;
}

void LayerCoverage::addTree(const Layer& root, double mediaTime, const QTransform& rootToWindow,
                            bool particlesRecorded)
{
    m_particlesRecorded = particlesRecorded;
    walk(root, mediaTime, rootToWindow, 1.0);
}

void LayerCoverage::walk(const Layer& layer, double parentTime, const QTransform& parentToWindow, double parentOpacity)
{
    // A hidden or fully transparent layer leaves no Seen entry, nor do its sublayers. The lists of
    // two frames then differ and markChanges() gives up.
    if (m_all || layer.isHidden())
        return;
    const double local = layer.localFromParentTime(parentTime);
    const LayerPresentation p = layer.presentationAtLocalTime(local);
    const double opacity = parentOpacity * p.opacity;
    if (opacity <= 0.0)
        return;

    // The same placement the painter uses: anchor, transform, position.
    const QRectF bounds(layer.bounds().topLeft(), p.boundsSize);
    const double ax = bounds.x() + layer.anchorPoint().x() * bounds.width();
    const double ay = bounds.y() + layer.anchorPoint().y() * bounds.height();
    // Points pass through the factors from left to right. With 100 by 50 bounds at the origin,
    // anchor (0.5, 0.5), no transform and position (200, 100), the corner (0, 0) goes to (-50,
    // -25) and then to (150, 75) in the parent's space.
    const QTransform toWindow = QTransform::fromTranslate(-ax, -ay) * p.transform
        * QTransform::fromTranslate(p.position.x(), p.position.y()) * parentToWindow;

    QRectF body;
    const QColor background = layer.backgroundColor();
    if ((background.isValid() && background.alpha() > 0) || !layer.contents().isNull() || p.fading
        || layer.borderWidth() > 0.0 || dynamic_cast<const GradientLayer*>(&layer))
        body = bounds;
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        // A stroke centred on the path reaches half its width outside it; the full width on each
        // side leaves room for square caps.
        const double stroke = shape->lineWidth();
        body = body.united(shape->path().boundingRect().adjusted(-stroke, -stroke, stroke, stroke));
    }
    if (!body.isNull() && layer.shadowOpacity() > 0.0) {
        const double blur = 3.0 * layer.shadowRadius();
        const QSizeF offset = layer.shadowOffset();
        body = body.united(body.translated(offset.width(), offset.height()).adjusted(-blur, -blur, blur, blur));
    }
    // A layer that draws nothing itself changes the screen only through
    // its sublayers (their own entries) or, when it clips them, its place.
    Seen seen{&layer, 0, toWindow, p.boundsSize, opacity, p.fading ? p.fadeProgress : -1.0, {}};
    // Only a layer with a body records its generation. For the others it stays 0, so a new
    // generation alone does not count as a change.
    if (!body.isNull()) {
        seen.generation = layer.displayGeneration();
        seen.rect = addRect(toWindow.mapRect(body), margin);
    } else if (layer.masksToBounds()) {
        // Kept for comparison only and not added to m_rects, since clipping puts down no pixels of
        // its own.
        seen.rect = toWindow.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(m_window);
    }
    m_seen.push_back(seen);

    if (m_particlesRecorded && layer.isParticleGroup()) {
        // Its particles report where they drew.
        if (!layer.sublayers().empty())
            m_recordedEmitters = true;
        return;
    }
    if (const auto* emitter = dynamic_cast<const EmitterLayer*>(&layer)) {
        if (!m_particlesRecorded)
            addEmitter(*emitter, local, toWindow);
        else if (!emitter->cells().empty())
            m_recordedEmitters = true;
    }

    // Parents come before their sublayers, in list order. markChanges() pairs entries by index and
    // relies on this order.
    for (const LayerPtr& sublayer : layer.sublayers())
        walk(*sublayer, local, toWindow, opacity);
}

void LayerCoverage::addEmitter(const EmitterLayer& emitter, double localTime, const QTransform& toWindow)
{
    const std::vector<EmitterCell>& cells = emitter.cells();
    if (cells.empty())
        return;
    // Each cell's picture in window pixels at scale 1: its half extents, or
    // half its diagonal when it may be drawn turned.
    const double scale = std::sqrt(std::abs(toWindow.determinant()));
    // The y-up flip only makes m22 negative, so it does not count as turned; it does make the
    // determinant negative, hence the abs above.
    const bool turnedLayer = std::abs(toWindow.m12()) > 1e-9 || std::abs(toWindow.m21()) > 1e-9;
    std::vector<QSizeF> halves;
    halves.reserve(cells.size());
    for (const EmitterCell& cell : cells) {
        const double contentsScale = cell.contentsScale > 0.0 ? cell.contentsScale : 1.0;
        const double w = cell.contents.width() / contentsScale * scale;
        const double h = cell.contents.height() / contentsScale * scale;
        // A 32 by 32 picture with contents scale 2 in an unscaled layer is 16 wide: its half
        // extent is 8, or about 11.3 once it may turn.
        if (turnedLayer || cell.spin != 0.0 || cell.spinRange != 0.0) {
            const double half = std::hypot(w, h) / 2.0;
            halves.emplace_back(half, half);
        } else {
            halves.emplace_back(w / 2.0, h / 2.0);
        }
    }
    emitter.particlesAt(localTime, m_particles);
    for (const EmitterLayer::Particle& particle : m_particles) {
        if (particle.alpha <= 0.0)
            continue;
        const QPointF at = toWindow.map(particle.position);
        const QSizeF& half = halves[size_t(particle.cell)];
        const double s = std::abs(particle.scale);
        // A sprite is a ready-made picture blitted at a whole pixel: its
        // size is stepped (at most half a 5 % step larger) and its place
        // rounded (at most half a pixel off); it has no soft edge beyond.
        const double hw = half.width() * s * 1.03 + 1.0;
        const double hh = half.height() * s * 1.03 + 1.0;
        // The extra pixel is already in hw and hh, so no spill is added. A half width of 8 at
        // particle scale 0.5 gives 4 * 1.03 + 1 = 5.12.
        addRect(QRectF(at.x() - hw, at.y() - hh, 2 * hw, 2 * hh), 0.0);
        if (m_all)
            return;
    }
}

// Only the logical rectangles are scaled, rounded outward; the particles' are in device pixels
// already. The list is a member that the next call overwrites.
std::vector<QRect>& LayerCoverage::deviceRects(double ratio)
{
    m_order.clear();
    m_order.reserve(m_rects.size() + m_particleRects.size());
    for (const QRect& logical : m_rects) {
        const int left = int(std::floor(logical.x() * ratio));
        const int top = int(std::floor(logical.y() * ratio));
        const int right = int(std::ceil((logical.x() + logical.width()) * ratio));
        const int bottom = int(std::ceil((logical.y() + logical.height()) * ratio));
        m_order.push_back(QRect(left, top, right - left, bottom - top));
    }
    m_order.insert(m_order.end(), m_particleRects.begin(), m_particleRects.end());
    return m_order;
}

void LayerCoverage::clear(QImage& image, double ratio)
{
    if (image.depth() != 32)
        return;
    // Must come before the rectangles are used, because addAll() has emptied them.
    if (m_all) {
        image.fill(Qt::transparent);
        return;
    }
    DeferredClear(image, deviceRects(ratio)).clearAll();
}

void LayerCoverage::markDamage(DamageBands& damage, double ratio) const
{
    if (m_all) {
        damage.addAll();
        return;
    }
    for (const QRect& rect : m_rects)
        damage.add(rect);
    markParticleDamage(damage, ratio);
}

void LayerCoverage::markParticleDamage(DamageBands& damage, double ratio) const
{
    for (const QRect& rect : m_particleRects)
        damage.add(toLogical(rect, ratio));
}

void LayerCoverage::markParticleChanges(const LayerCoverage& before, DamageBands& damage, double ratio)
{
    // Each side's particles with a known look, sorted so that equal ones
    // meet (in the order drawn); the rest count as changed.
    const auto less = [](const Drawn& a, const Drawn& b) {
        // Every field takes part, because the merge below treats two particles as equal when
        // neither is less than the other.
        if (a.look != b.look)
            return a.look < b.look;
        if (a.rect.top() != b.rect.top())
            return a.rect.top() < b.rect.top();
        if (a.rect.left() != b.rect.left())
            return a.rect.left() < b.rect.left();
        if (a.rect.width() != b.rect.width())
            return a.rect.width() < b.rect.width();
        return a.rect.height() < b.rect.height();
    };
    const auto collect = [&](const LayerCoverage& from, std::vector<Drawn>& out) {
        out.clear();
        const std::vector<QRect>& rects = from.m_particleRects;
        const std::vector<quint64>& looks = from.m_particleLooks;
        for (size_t i = 0; i < rects.size(); ++i) {
            // A look of 0, or none recorded, means the content is unknown, so the particle cannot
            // be matched and is marked at once.
            const quint64 look = i < looks.size() ? looks[i] : 0;
            if (look == 0)
                damage.add(toLogical(rects[i], ratio));
            else
                out.push_back({look, rects[i], quint32(i)});
        }
        // Stable, so identical particles keep their drawing order and pair first with first.
        // Otherwise they could pair crosswise and look reordered.
        std::stable_sort(out.begin(), out.end(), less);
    };
    collect(*this, m_drawn);
    collect(before, m_drawnBefore);

    // Matched: this frame's particle i drew what the last frame's
    // m_matched[i] drew; -1 when none did.
    m_matched.assign(m_particleRects.size(), -1);
    size_t i = 0;
    size_t j = 0;
    // Merges the two sorted lists. With looks 2 and 4 now and 4 and 6 before, at equal rectangles,
    // 2 is marked as come, 4 is matched and 6 is marked as gone.
    while (i < m_drawn.size() || j < m_drawnBefore.size()) {
        if (j == m_drawnBefore.size() || (i < m_drawn.size() && less(m_drawn[i], m_drawnBefore[j]))) {
            damage.add(toLogical(m_drawn[i++].rect, ratio));
        } else if (i == m_drawn.size() || less(m_drawnBefore[j], m_drawn[i])) {
            damage.add(toLogical(m_drawnBefore[j++].rect, ratio));
        } else {
            m_matched[m_drawn[i].index] = m_drawnBefore[j].index;
            ++i;
            ++j;
        }
    }

    // Blended over one another, unchanged particles must also keep their
    // order (added light does not care).
    qint64 last = -1;
    for (size_t k = 0; k < m_matched.size(); ++k) {
        const qint64 was = m_matched[k];
        // The low bit of a look sets a particle apart as added light. The index is within
        // m_particleLooks, since only particles with a recorded look are ever matched.
        if (was < 0 || (m_particleLooks[k] & 1u))
            continue;
        // Matches of 0, 2, 1 fail at the third: it was drawn before the second last frame and
        // after it now. Overlaps are not tested, so both frames' particles are marked whole.
        if (was < last) {
            before.markParticleDamage(damage, ratio);
            markParticleDamage(damage, ratio);
            return;
        }
        last = was;
    }
}

// The layer itself is not compared here; markChanges() has done that. Opacity is the product down
// the tree, so a parent's fade shows up in its sublayers' entries too.
bool LayerCoverage::Seen::looksAlike(const Seen& other) const
{
    return generation == other.generation && toWindow == other.toWindow && size == other.size
        && opacity == other.opacity && fade == other.fade && rect == other.rect;
}

bool LayerCoverage::markChanges(const LayerCoverage& before, DamageBands& damage) const
{
    if (m_all || before.m_all || m_seen.size() != before.m_seen.size())
        return false;
    // All layers are checked before anything is marked, so a false return leaves the damage as it
    // was. Sublayers that swapped places fail here as well.
    for (size_t i = 0; i < m_seen.size(); ++i) {
        if (m_seen[i].layer != before.m_seen[i].layer)
            return false;
    }
    for (size_t i = 0; i < m_seen.size(); ++i) {
        if (!m_seen[i].looksAlike(before.m_seen[i])) {
            damage.add(before.m_seen[i].rect);
            damage.add(m_seen[i].rect);
        }
    }
    return true;
}
