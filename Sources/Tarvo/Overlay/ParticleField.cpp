/*
 * Builds snow and rain fields by spreading particles over columns and giving each one looping
 * position animations. A builder works out the area widened by the margin, the particle count and
 * the drift. layOut() then calls back once per column for a speed and once per particle, where the
 * callback sizes and styles a layer, moves it with addMotion() and adds it to the root. Random
 * values all come from the caller's generator, so adding, dropping or moving a draw changes
 * everything drawn after it for the same seed.
 */
#include "Tarvo/Overlay/ParticleField.h"

#include "Tarvo/Overlay/FieldLayer.h"
#include "Tarvo/Overlay/FieldParticleLayer.h"
#include "Tarvo/Overlay/ParticleArt.h"

#include "platform/layers/KeyframeAnimation.h"
#include "Tarvo/Overlay/FieldSpriteCache.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

double uniform(QRandomGenerator& random, double low, double high)
{
    return low + (high - low) * random.generateDouble();
}

std::shared_ptr<FieldSpriteCache> spritesFor(const QImage& image)
{
    return std::make_shared<FieldSpriteCache>(image);
}

KeyframeAnimation endless(const QString& keyPath, const QList<QVariant>& values, double duration, double offset)
{
    KeyframeAnimation animation(keyPath);
    animation.setValues(values);
    animation.setDuration(duration);
    animation.setRepeatCount(Animation::Forever);
    animation.setTimeOffset(offset);
    // Even pacing matters: the time offsets equal the fraction of the path already covered only
    // when the speed is constant.
    animation.setTimingFunction(TimingFunction::linear());
    return animation;
}

// One particle's place in the field, from the common lane layout.
struct Slot
{
    double X = 0.0;     // horizontal fraction of the extended width
    double Y = 0.0;     // vertical fraction of the extended height, from the top
    // Seconds to cross the extended height, the same for all particles of a column.
    double fallDuration = 0.0;
    int column = 0;
};

struct Extent
{
    // Lower case is the visible field, upper case the same with the margin added on both sides.
    double w, h, W, H;
};

// Lays out `n` particles in lanes; `columnSpeed(k)` draws a column's fall
// speed (and may draw more per-column values), `place(slot)` makes one
// particle. Random values are drawn in a fixed order: per column its speed
// and phase, per particle its two jitters, then whatever `place` draws.
void layOut(int n, const Extent& e, QRandomGenerator& random, const std::function<double(int)>& columnSpeed,
            const std::function<void(const Slot&)>& place)
{
    // For 97 particles on 1488 x 948 points, sqrt(97 * 1488 / 948) is 12.3, so there are 12
    // columns: the first holds 9 particles, the others 8.
    const int columns = ParticleField::columnCount(n, e.W, e.H);
    const std::vector<int> sizes = ParticleField::columnSizes(n, columns);
    for (int k = 0; k < columns; ++k) {
        const double speed = columnSpeed(k);
        const double fallDuration = e.H / speed;
        // One shift for the whole column, so that the rows of neighbouring columns do not line up.
        const double phase = random.generateDouble();
        const int r = sizes[size_t(k)];
        for (int j = 0; j < r; ++j) {
            const double a = uniform(random, 0.12, 0.88);
            const double b = uniform(random, 0.15, 0.85);
            Slot slot;
            // The jitter stays within 0.12 to 0.88 of the lane, which leaves at least 0.24 of a
            // lane between particles of neighbouring columns.
            slot.X = (k + a) / columns;
            const double y = (j + b) / r + phase;
            // The phase can push a particle past the bottom, so it wraps to the top: 7.5 / 8 + 0.4
            // = 1.3375 becomes 0.3375.
            slot.Y = y - std::floor(y);
            slot.fallDuration = fallDuration;
            slot.column = k;
            place(slot);
        }
    }
}

void addMotion(Layer& particle, const Slot& slot, const Extent& e, double drift, bool alwaysDrift)
{
    const double m = ParticleField::Margin;
    particle.setPosition(QPointF(e.W * slot.X - m, (e.h + m) - e.H * slot.Y));
    // The offset starts the fall at the position set above. With e.H = 948 and Y = 0.25, the
    // particle begins 237 points below the top of the extended area.
    particle.addAnimation(endless(QStringLiteral("position.y"), {e.h + m, -m}, slot.fallDuration,
                              slot.Y * slot.fallDuration),
        QStringLiteral("position.y"));
    // Snow ignores a drift under one point per second, while rain takes any drift because its
    // drops are tilted to match. A zero drift has to leave here, as the duration below divides by
    // it.
    if (!(alwaysDrift ? drift != 0.0 : std::abs(drift) >= 1.0))
        return;
    double X = slot.X;
    QList<QVariant> values{-m, e.w + m};
    if (!(drift > 0.0)) {
        values = {e.w + m, -m};
        // Leftward paths start at the right edge, so the covered fraction is counted from there: X
        // = 0.25 means 0.75 of the way.
        X = 1.0 - X;
    }
    // The duration is the same for the whole field, so the columns move sideways together and keep
    // their distances.
    const double duration = e.W / std::abs(drift);
    particle.addAnimation(endless(QStringLiteral("position.x"), values, duration, X * duration),
        QStringLiteral("position.x"));
}

} // namespace

int ParticleField::snowCount(double intensity, double motion)
{
    // Intensity 0.5 at full motion gives 97 flakes; motion 0 still leaves one.
    return std::max(1, int((146.0 * intensity + 24.0) * motion));
}

double ParticleField::rainAreaFactor(double width, double height)
{
    // A field of 1440 x 900 points gives 1; smaller ones go down to 0.5 and larger ones up to 1.5.
    return std::clamp(width * height / 1296000.0, 0.5, 1.5);
}

int ParticleField::rainCount(EffectID effect, double width, double height, double intensity, double motion)
{
    const bool storm = effect == EffectID::storm;
    const double B = storm ? 310.0 : 240.0;
    const double C = storm ? 95.0 : 72.0;
    return std::max(1, int((B * intensity + C) * 0.7 * rainAreaFactor(width, height) * motion));
}

int ParticleField::columnCount(int particles, double extendedWidth, double extendedHeight)
{
    const int n = std::max(1, particles);
    const double rounded = std::round(std::sqrt(n * extendedWidth / extendedHeight));
    // Written as a negation so that a NaN from unusable extents also ends up as one column.
    if (!(rounded >= 1.0))
        return 1;
    // Compared as doubles before the cast, so a huge or infinite value becomes n instead of
    // overflowing int.
    return int(std::min<double>(n, rounded));
}

std::vector<int> ParticleField::columnSizes(int particles, int columns)
{
    std::vector<int> sizes(size_t(std::max(1, columns)), particles / std::max(1, columns));
    for (int k = 0; k < particles % std::max(1, columns); ++k)
        ++sizes[size_t(k)];
    return sizes;
}

LayerPtr ParticleField::makeSnowfield(const FieldConfiguration& configuration, QRandomGenerator& random)
{
    const Extent e{configuration.size.width(), configuration.size.height(), configuration.size.width() + 2 * Margin,
        configuration.size.height() + 2 * Margin};
    const double m = configuration.motion;
    const double drift = configuration.drift * m;
    auto field = FieldLayer::create();
    field->setFrame(QRectF(0, 0, e.w, e.h));
    const auto soft = spritesFor(ParticleArt::snowSoft());
    const auto crystal = spritesFor(ParticleArt::snowCrystal());

    layOut(snowCount(configuration.intensity, m), e, random,
        [&](int) { return uniform(random, 65.0, 105.0); },
        [&](const Slot& slot) {
            // The kind is drawn first because it decides the size range. Crystals have a fixed
            // opacity and so use one random draw fewer than soft flakes.
            const bool isCrystal = random.generateDouble() < 0.25;
            const double size = isCrystal ? uniform(random, 9.0, 15.0) : uniform(random, 5.0, 9.0);
            auto flake = std::make_shared<FieldParticleLayer>(isCrystal ? crystal : soft, field->frame());
            flake->setBounds(QRectF(0, 0, size, size));
            flake->setContents(isCrystal ? ParticleArt::snowCrystal() : ParticleArt::snowSoft());
            flake->setContentsScale(2.0);
            flake->setOpacity(isCrystal ? 0.9 : double(float(uniform(random, 0.55, 0.8))));
            addMotion(*flake, slot, e, drift, false);
            const double amplitude = uniform(random, 3.0, 8.0) * m;
            const double duration = uniform(random, 3.0, 7.0);
            const double offset = random.generateDouble() * duration;
            // The sway animates the translation, not position.x, so it adds to the drift instead
            // of competing with it. With motion 0 the amplitude is 0.
            flake->addAnimation(endless(QStringLiteral("transform.translation.x"),
                                    {0.0, amplitude, 0.0, -amplitude, 0.0}, duration, offset),
                QStringLiteral("transform.translation.x"));
            field->addSublayer(flake);
        });
    return field;
}

LayerPtr ParticleField::makeRainfield(const FieldConfiguration& configuration, QRandomGenerator& random)
{
    const Extent e{configuration.size.width(), configuration.size.height(), configuration.size.width() + 2 * Margin,
        configuration.size.height() + 2 * Margin};
    const bool storm = configuration.effect == EffectID::storm;
    const double m = configuration.motion;
    const double f = rainSpeedFactor(m);
    const double drift = configuration.drift * f;
    auto field = FieldLayer::create();
    field->setFrame(QRectF(0, 0, e.w, e.h));
    const auto sprites = spritesFor(ParticleArt::rainStreak());

    // Passes the angle from the speed callback to the particle callback. This works because
    // layOut() asks for a column's speed just before it places that column's drops.
    double tilt = 0.0;
    layOut(rainCount(configuration.effect, e.w, e.h, configuration.intensity, m), e, random,
        [&](int) {
            const double base = storm ? uniform(random, 820.0, 1100.0) : uniform(random, 620.0, 900.0);
            const double fall = base * f;
            // Drift and fall are both scaled by f, so the angle does not depend on motion: drift
            // 100 against a base of 800 gives about 7 degrees.
            tilt = std::atan2(drift, fall);
            return fall;
        },
        [&](const Slot& slot) {
            const double length = storm ? uniform(random, 18.0, 36.0) : uniform(random, 13.0, 29.0);
            auto drop = std::make_shared<FieldParticleLayer>(sprites, field->frame());
            drop->setContents(ParticleArt::rainStreak());
            drop->setContentsScale(2.0);
            // One eighth of the length matches the proportions of the 6 x 48 drawn streak.
            drop->setBounds(QRectF(0, 0, 0.125 * length, length));
            drop->setOpacity(double(float(uniform(random, 0.45, 0.9))));
            QTransform rotation;
            // In y-up space a positive angle swings the lower end to the right, the way a positive
            // drift carries the drop.
            rotation.rotateRadians(tilt);
            drop->setAffineTransform(rotation);
            addMotion(*drop, slot, e, drift, true);
            field->addSublayer(drop);
        });
    return field;
}
