/*
 * Computes the particles alive at a given time directly from the seed, the cells and the history
 * of the layer's birth rate, without stepping a simulation. The history is a list of segments with
 * a running integral, which integralAt() and timeForIntegral() convert to and from time.
 * particlesAt() uses it to find the live birth indices of each cell, and birthOf() works out what
 * each was born with. drawContent() then sorts the result by row and blits it. The cached births
 * depend on the emitter's settings, so a setter that changes what birthOf() reads must clear them.
 */
#include "platform/layers/EmitterLayer.h"

#include "platform/layers/DeferredClear.h"
#include "platform/layers/LayerPaintContext.h"
#include "platform/layers/SpriteBlitter.h"
#include "platform/layers/SpriteSheet.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace {

// Counter-based randomness: every particle property is a pure function of
// (seed, cell, birth index, property), so any moment can be drawn alone.
inline quint64 mix(quint64 z)
{
    // The SplitMix64 step. Each operation is reversible, so two different inputs never give the
    // same output.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline double unit(quint64 h)
{
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never reaches 1.
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

// Draws for one particle: `base` identifies it and the field number selects the draw, so the order
// of calls does not matter. With value 10 and range 2, a draw of 0.75 spreads to 11.
struct ParticleRandom
{
    quint64 base;
    double next(int field) const { return unit(mix(base ^ (quint64(field) * 0xD1B54A32D192ED03ull))); }
    // value ± range
    double spread(int field, double value, double range) const { return value + range * (2.0 * next(field) - 1.0); }
};

// These numbers go into the hash, so reordering them changes the look of every existing seed.
enum Field { Life, PosA, PosB, Dir, Speed, ScaleF, SpinF, Phase };

// Hard cap on particles looked at per cell and frame, against absurd rates.
constexpr quint64 MaxPerCell = 200000;

} // namespace

// A NaN start means the timeline has not begun; resolvePendingTimes() sets it. While it is NaN
// there are no segments to read.
EmitterLayer::EmitterLayer()
    : m_start(std::numeric_limits<double>::quiet_NaN())
{
}

EmitterLayer::~EmitterLayer() = default;

void EmitterLayer::setEmitterShape(Shape shape)
{
    m_shape = shape;
    m_births.clear();
    setNeedsDisplay();
}

void EmitterLayer::setEmitterMode(Mode mode)
{
    m_mode = mode;
    m_births.clear();
    setNeedsDisplay();
}

void EmitterLayer::setRenderMode(RenderMode mode)
{
    // Affects only the blending, so the cached births stay valid.
    m_renderMode = mode;
    setNeedsDisplay();
}

void EmitterLayer::setEmitterPosition(const QPointF& position)
{
    m_emitterPosition = position;
    m_births.clear();
    setNeedsDisplay();
}

void EmitterLayer::setEmitterSize(const QSizeF& size)
{
    m_emitterSize = size;
    m_births.clear();
    setNeedsDisplay();
}

void EmitterLayer::setSeed(quint32 seed)
{
    m_seed = seed;
    m_births.clear();
    setNeedsDisplay();
}

// Closes the current rate segment and opens another, so particles already born keep their birth
// times. With rate 2 from time 0, a change to 5 at time 3 adds the segment {3, 5, 6}. Before the
// start only the rate is stored, and the first segment takes it up.
void EmitterLayer::setBirthRate(double rate)
{
    m_birthRate = rate;
    m_births.clear();
    if (!std::isnan(m_start)) {
        double t = currentTime();
        const RateSegment& last = m_segments.back();
        // Segment starts must not go backwards, since the lookups are binary searches.
        t = std::max(t, last.start);
        const double integral = last.integral + last.rate * (t - last.start);
        // A second change at the same moment replaces the rate instead of leaving a segment of no
        // length.
        if (t == last.start)
            m_segments.back().rate = rate;
        else
            m_segments.push_back({t, rate, integral});
    }
    setNeedsDisplay();
}

void EmitterLayer::setCells(const std::vector<EmitterCell>& cells)
{
    m_cells = cells;
    // Sprites match cells by index, and drawContent() compares only the counts, so a new list of
    // equal length would otherwise keep the old pictures.
    m_sprites.clear();
    m_births.clear();
    restart();
    setNeedsDisplay();
}

void EmitterLayer::restart()
{
    if (std::isnan(m_start))
        return;
    const double t = currentTime();
    m_start = t;
    // The integral restarts at zero, so birth indices count from 0 again.
    m_segments.assign(1, {t, m_birthRate, 0.0});
    m_births.clear();
}

void EmitterLayer::resolvePendingTimes(double localTime)
{
    Layer::resolvePendingTimes(localTime);
    if (std::isnan(m_start)) {
        m_start = localTime;
        m_segments.assign(1, {localTime, m_birthRate, 0.0});
        m_births.clear();
    }
}

// The layer's birth rate summed from the start to `t`. With segments {0, 2, 0} and {3, 5, 6}, time
// 4 gives 6 + 5 × 1 = 11.
double EmitterLayer::integralAt(double t) const
{
    if (std::isnan(m_start) || !(t > m_start))
        return 0.0;
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), t,
                               [](double v, const RateSegment& s) { return v < s.start; });
    // The first segment starts at m_start and `t` is later, so there is always one before `it`.
    const RateSegment& s = *(it - 1);
    return s.integral + s.rate * (t - s.start);
}

double EmitterLayer::timeForIntegral(double integral) const
{
    // Segments' integrals rise; find the last one that starts at or below.
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), integral,
                               [](double v, const RateSegment& s) { return v < s.integral; });
    // Equal integrals (a zero-rate stretch) resolve to the later segment,
    // which is the one with a rate to reach beyond it.
    const RateSegment& s = *(it - 1);
    // The integral is never reached at this rate; an infinite birth time gives a negative age,
    // which particlesAt() skips.
    if (s.rate <= 0.0)
        return std::numeric_limits<double>::infinity();
    return s.start + (integral - s.integral) / s.rate;
}

// Upper bound for the life birthOf() can draw; it sets how far back particlesAt() has to look.
double EmitterLayer::maxLifetime(const EmitterCell& cell) const
{
    return std::max(0.0, cell.lifetime + std::abs(cell.lifetimeRange));
}

std::vector<EmitterLayer::Particle> EmitterLayer::particlesAt(double localTime) const
{
    std::vector<Particle> out;
    particlesAt(localTime, out);
    return out;
}

int EmitterLayer::particleCountAt(double localTime) const
{
    // Overwrites the scratch list that drawContent() also uses, so its contents must not be relied
    // on across calls.
    particlesAt(localTime, m_scratch);
    return int(m_scratch.size());
}

EmitterLayer::Birth EmitterLayer::birthOf(size_t c, quint64 k, double phase, quint64 cellBase) const
{
    const EmitterCell& cell = m_cells[c];
    // Seeded by cell and birth index alone, so a birth dropped from the cache comes back
    // identical.
    const ParticleRandom rnd{mix(cellBase + k * 0x9E3779B97F4A7C15ull)};
    Birth b;
    b.index = k;
    // With birthRate 2, phase 0.5 and k 3, the birth falls where the integral reaches 1.75.
    b.time = timeForIntegral((double(k) + phase) / cell.birthRate);
    b.life = std::max(0.0, rnd.spread(Life, cell.lifetime, cell.lifetimeRange));

    QPointF origin = m_emitterPosition;
    const double w = m_emitterSize.width();
    const double h = m_emitterSize.height();
    switch (m_shape) {
    case Shape::Point:
        break;
    case Shape::Line:
        origin.rx() += (rnd.next(PosA) - 0.5) * w;
        break;
    case Shape::Rectangle:
        if (m_mode == Mode::Outline) {
            const double perimeter = 2.0 * (w + h);
            // Walks around the outline, taking each side's length off `s`, so the order of the
            // tests matters. With w 4, h 2 and s 7, two sides are used up and 1 is left, giving
            // the point (3, 2).
            double s = rnd.next(PosA) * perimeter;
            double x = 0.0;
            double y = 0.0;
            if (s < w) {
                x = s;
            } else if ((s -= w) < h) {
                x = w;
                y = s;
            } else if ((s -= h) < w) {
                x = w - s;
                y = h;
            } else {
                y = h - (s - w);
            }
            origin += QPointF(x - w / 2, y - h / 2);
        } else if (m_mode == Mode::Points) {
            // Bit 0 of the corner picks the side in x, bit 1 the side in y.
            const int corner = std::min(3, int(rnd.next(PosA) * 4.0));
            origin += QPointF((corner & 1) ? w / 2 : -w / 2, (corner & 2) ? h / 2 : -h / 2);
        } else {
            origin += QPointF((rnd.next(PosA) - 0.5) * w, (rnd.next(PosB) - 0.5) * h);
        }
        break;
    }
    const double dir = cell.emissionLongitude + (rnd.next(Dir) - 0.5) * cell.emissionRange;
    const double speed = rnd.spread(Speed, cell.velocity, cell.velocityRange);
    b.x = origin.x();
    b.y = origin.y();
    b.vx = std::cos(dir) * speed;
    b.vy = std::sin(dir) * speed;
    b.scale = rnd.spread(ScaleF, cell.scale, cell.scaleRange);
    b.spin = rnd.spread(SpinF, cell.spin, cell.spinRange);
    return b;
}

void EmitterLayer::particlesAt(double t, std::vector<Particle>& out) const
{
    out.clear();
    if (std::isnan(m_start) || t < m_start)
        return;
    // One list per cell, matched by index.
    if (m_births.size() != m_cells.size())
        m_births.assign(m_cells.size(), {});
    const double integralNow = integralAt(t);
    for (size_t c = 0; c < m_cells.size(); ++c) {
        const EmitterCell& cell = m_cells[c];
        const double rate = cell.birthRate;
        const double maxLife = maxLifetime(cell);
        if (!(rate > 0.0) || !(maxLife > 0.0))
            continue;
        const quint64 cellBase = mix((quint64(m_seed) << 32) ^ quint64(c + 1));
        // Births fall where rate × ∫layer rate crosses k + phase.
        const double phase = unit(mix(cellBase ^ 0x5851F42D4C957F2Dull));
        // Births with an index up to this count have happened. With birthRate 2, integral 5 and
        // phase 0.5 it is 9.5, so 0 to 9 are born.
        const double countNow = rate * integralNow - phase;
        if (countNow < 0.0)
            continue;
        // Particles born before this moment have outlived even the longest life. Rounding down may
        // keep one dead particle, which the age test below removes.
        const double countThen = rate * integralAt(t - maxLife) - phase;
        quint64 first = countThen > 0.0 ? quint64(std::floor(countThen)) : 0;
        const quint64 last = quint64(std::floor(countNow));
        // Over the cap the oldest births are given up and the newest kept.
        if (last - first > MaxPerCell)
            first = last - MaxPerCell;

        // What a particle is at birth depends only on its index, so the
        // births of the live window are kept from frame to frame and only
        // the newly born are worked out.
        std::deque<Birth>& births = m_births[c];
        // Time went back past the cached window. The list has to run without gaps from `first`, so
        // it is rebuilt.
        if (!births.empty() && births.front().index > first)
            births.clear();
        while (!births.empty() && births.front().index < first)
            births.pop_front();
        for (quint64 k = births.empty() ? first : births.back().index + 1; k <= last; ++k)
            births.push_back(birthOf(c, k, phase, cellBase));

        for (const Birth& b : births) {
            // After a small step back in time the cache may still hold births that lie ahead.
            if (b.index > last)
                break;
            const double age = t - b.time;
            if (age < 0.0 || age >= b.life)
                continue;
            // Position follows from age in closed form, start + v × age + a × age² / 2, so skipped
            // frames add no error.
            const double half = 0.5 * age * age;
            Particle p;
            p.cell = int(c);
            p.index = b.index;
            p.birthTime = b.time;
            p.position = QPointF(b.x + b.vx * age + cell.xAcceleration * half,
                                 b.y + b.vy * age + cell.yAcceleration * half);
            p.scale = std::max(0.0, b.scale + cell.scaleSpeed * age);
            p.angle = b.spin * age;
            p.alpha = std::clamp(cell.alpha + cell.alphaSpeed * age, 0.0, 1.0);
            out.push_back(p);
        }
    }
}

// Tells whether the picture can still change. After the rate drops to zero, the particles already
// born need up to the longest lifetime to die: stopped at 10 with a maximum of 3, it animates
// until 13.
bool EmitterLayer::isAnimatingAt(double localTime) const
{
    if (Layer::isAnimatingAt(localTime))
        return true;
    double maxLife = 0.0;
    bool emits = false;
    for (const EmitterCell& cell : m_cells) {
        maxLife = std::max(maxLife, maxLifetime(cell));
        emits = emits || cell.birthRate > 0.0;
    }
    if (!emits || maxLife <= 0.0)
        return false;
    // The timeline has not begun but the cells can emit, whatever the layer's rate is now.
    if (std::isnan(m_start))
        return true;
    const RateSegment& last = m_segments.back();
    if (last.rate > 0.0)
        return true;
    return localTime < last.start + maxLife;
}

void EmitterLayer::drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                               LayerPaintContext& context) const
{
    Layer::drawContent(painter, p, localTime, context);
    if (m_cells.empty())
        return;
    particlesAt(localTime, m_scratch);
    if (m_scratch.empty())
        return;
    // Built on the first draw that has particles and kept until the cells change.
    if (m_sprites.size() != m_cells.size()) {
        m_sprites.clear();
        for (const EmitterCell& cell : m_cells)
            m_sprites.push_back(std::make_unique<SpriteSheet>(cell));
    }

    // Particles are blitted in device pixels: the sprites already carry
    // their size and turn.
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    const QTransform deviceOnly = world.inverted() * device;
    // Length scale of the transform: doubling both axes gives determinant 4 and scale 2.
    const double deviceScale = std::sqrt(std::abs(device.determinant()));
    // Device y grows downwards, hence the minus sign. The layer's turn is added to each particle's
    // own when its sprite is picked.
    const double layerTurn = std::atan2(-device.m12(), device.m11());
    const double baseOpacity = painter.opacity();
    const QPainter::CompositionMode oldMode = painter.compositionMode();

    const bool additive = m_renderMode == RenderMode::Additive;

    // Straight into the pixels when the painter allows it (see
    // LayerPaintContext); through QPainter otherwise.
    QImage* target = oldMode == QPainter::CompositionMode_SourceOver ? context.directTarget : nullptr;
    const QRect clip = context.directClip;

    if (!target) {
        if (context.pendingClear)
            context.pendingClear->clearAll();
        // Cancels what follows the world transform, so coordinates given to the painter are device
        // pixels.
        painter.setWorldTransform(deviceOnly.inverted());
        if (additive)
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
    }
    // Draw order within an unordered emitter is free: going down the frame
    // row by row keeps the target's memory warm, which is most of the cost.
    // A counting sort on whole rows is enough.
    const QPaintDevice* surface = painter.device();
    const int rows = std::max(1, target ? target->height()
                                        : (surface ? int(surface->height() * surface->devicePixelRatio()) : 1));
    // Particles below the surface share the extra row `rows`, and counts are stored one slot
    // further on, hence two more entries.
    m_rowStarts.assign(size_t(rows) + 2, 0);
    m_rowOf.resize(m_scratch.size());
    for (size_t i = 0; i < m_scratch.size(); ++i) {
        const Particle& particle = m_scratch[i];
        const double y = device.m21() * particle.position.x() + device.m22() * particle.position.y() + device.dy();
        const int row = y < 0.0 ? 0 : (y >= rows ? rows : int(y));
        m_rowOf[i] = row;
        ++m_rowStarts[size_t(row) + 1];
    }
    // Turns counts into the first slot of each row. Particles in rows 2, 0, 2 get starts 0 for row
    // 0 and 1 for row 2, so the order becomes 1, 0, 2. Equal rows keep their order.
    for (size_t r = 1; r < m_rowStarts.size(); ++r)
        m_rowStarts[r] += m_rowStarts[r - 1];
    m_order.resize(m_scratch.size());
    for (size_t i = 0; i < m_scratch.size(); ++i)
        m_order[size_t(m_rowStarts[size_t(m_rowOf[i])]++)] = quint32(i);
    m_blits.clear();
    for (const quint32 index : m_order) {
        const Particle& particle = m_scratch[index];
        const EmitterCell& cell = m_cells[size_t(particle.cell)];
        SpriteSheet& sheet = *m_sprites[size_t(particle.cell)];
        const double opacity = baseOpacity * particle.alpha;
        if (opacity <= 0.0 || sheet.isEmpty())
            continue;
        // Device pixels per image pixel: scale 0.5 on a device scale of 2 with contentsScale 2
        // gives 0.5.
        const double factor = particle.scale * deviceScale / (cell.contentsScale > 0.0 ? cell.contentsScale : 1.0);
        const SpriteSheet::Variant* sprite = sheet.variant(factor, particle.angle + layerTurn);
        if (!sprite)
            continue;
        // Centred on the particle at a whole pixel, as
        // SpriteBlitter::topLeftFor places it.
        const double x = device.m11() * particle.position.x() + device.m21() * particle.position.y() + device.dx();
        const double y = device.m12() * particle.position.x() + device.m22() * particle.position.y() + device.dy();
        // The padding is left out of the centring and then stepped over: x 100 with a content
        // width of 7 rounds to 97, and a padLeft of 1 puts the bitmap at 96.
        const QPoint topLeft(int(std::lround(x - sprite->contentWidth / 2.0)) - sprite->padLeft,
                             int(std::lround(y - sprite->size.height() / 2.0)));
        // Gathered first so that the loop below can look ahead for prefetching.
        m_blits.push_back({sprite, sprite->bits, sprite->stride, sprite->bytes, sprite->size, topLeft, opacity,
                           sheet.spins()});
    }
    // The sprite pointers stay valid: a sheet never moves a variant.
    constexpr size_t Ahead = 8;
    std::optional<SpriteBlitter> blitter;
    if (target)
        blitter.emplace(*target, clip);
    const bool recording = context.particleRects != nullptr;
    const bool looks = context.particleLooks != nullptr;
    DeferredClear* const pending = context.pendingClear;
    const QRect deviceRect = target ? target->rect()
                                    : (surface ? QRect(0, 0, int(std::ceil(surface->width() * surface->devicePixelRatio())),
                                                       int(std::ceil(surface->height() * surface->devicePixelRatio())))
                                               : QRect());
    // Rectangles below the last sprite drawn stay pending when this loop ends.
    for (size_t i = 0; i < m_blits.size(); ++i) {
        const Blit& b = m_blits[i];
        if (blitter) {
            if (i + Ahead < m_blits.size()) {
                const Blit& next = m_blits[i + Ahead];
                blitter->prefetch(next.bits, next.bytes, next.size, next.topLeft, next.turns);
            }
            // Must come before the blit. For a sprite with top 10 and height 4 this clears through
            // row 13; what is still pending starts lower and cannot wipe it out.
            if (pending)
                pending->clearThrough(b.topLeft.y() + b.size.height() - 1);
            const QRect area = blitter->blit(b.bits, b.stride, b.size, b.topLeft, b.opacity, additive);
            // Records the area actually touched; the look is computed only when the context
            // collects looks, and is 0 otherwise.
            if (recording && !area.isEmpty())
                context.recordParticle(area, looks ? SpriteBlitter::look(b.sprite->image.cacheKey(), b.topLeft, b.opacity, additive) : 0);
        } else {
            painter.setOpacity(b.opacity);
            painter.drawImage(b.topLeft, b.sprite->image);
            if (recording) {
                // The painter reports no touched area, so the sprite's rectangle is cut to the
                // surface instead.
                const QRect area = QRect(b.topLeft, b.size).intersected(deviceRect);
                if (!area.isEmpty())
                    context.recordParticle(area);
            }
        }
        // Counts sprites that were clipped away entirely as well.
        ++context.particlesDrawn;
    }
    // The painter goes back to the caller with the state it came in with.
    painter.setCompositionMode(oldMode);
    painter.setOpacity(baseOpacity);
    painter.setWorldTransform(world);
}
