// The snow and rain fields: counts and lanes against the worked numbers,
// every particle starting where its animations put it, drift and tilt.
#include "Tarvo/Overlay/ParticleField.h"

#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/LayerPresentation.h"

#include <QPainter>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Checks the fields first as plain numbers, then as layer trees built from seeded random
// generators, and last as painted pixels. CountCase rows feed the numbers, config() describes a
// field, and keyframes() fetches a particle's animation so that its speed can be worked back from
// the duration. The layer tests share a 1440 x 900 field with a margin of 24 points on each side,
// hence the spans of 1488 and 948. A negative columns value in a row leaves the exact column count
// unchecked.
struct CountCase
{
    EffectID effect;
    double w, h, intensity, motion;
    int particles;
    int columns;
};

// Snow takes no screen size, which is why both full-strength snow rows expect 170. Any other
// effect is counted as rain, where size and effect matter.
int countFor(const CountCase& c)
{
    return c.effect == EffectID::snow ? ParticleField::snowCount(c.intensity, c.motion)
                                      : ParticleField::rainCount(c.effect, c.w, c.h, c.intensity, c.motion);
}

TEST(ParticleField, CountsAndColumnsMatchTheWorkedSizes)
{
    const CountCase cases[] = {
        {EffectID::snow, 1440, 900, 1.0, 1.0, 170, 16},
        {EffectID::rain, 1440, 900, 1.0, 1.0, 218, 18},
        {EffectID::storm, 1440, 900, 1.0, 1.0, 283, 21},
        {EffectID::snow, 2560, 1440, 1.0, 1.0, 170, 17},
        {EffectID::rain, 2560, 1440, 1.0, 1.0, 327, 24},
        {EffectID::storm, 2560, 1440, 1.0, 1.0, 425, 27},
        // The floors: lowest intensity with reduced motion, small screens.
        {EffectID::snow, 1440, 900, 0.05, 0.45, 14, -1},
        {EffectID::rain, 900, 720, 0.05, 0.45, 13, -1},
        {EffectID::storm, 800, 600, 0.05, 0.45, 17, -1},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.effect.rawValue().toStdString() + " " + std::to_string(int(c.w)));
        const int n = countFor(c);
        EXPECT_EQ(n, c.particles);
        // Columns are spread over the screen plus its margins. The table agrees with the rounded
        // root of n * width / height: 170 * 1488 / 948 is about 267, whose root is 16.3, giving
        // 16.
        const int columns = ParticleField::columnCount(n, c.w + 48, c.h + 48);
        if (c.columns > 0) {
            EXPECT_EQ(columns, c.columns);
        }
        const std::vector<int> sizes = ParticleField::columnSizes(n, columns);
        // No particle may be lost or added when the count does not divide evenly.
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), n);
    }
    // Snow at full strength on 1440 x 900: ten columns of 11, six of 10.
    const std::vector<int> sizes = ParticleField::columnSizes(170, 16);
    // 170 = 16 * 10 + 10, so ten columns take one extra. The second count looks at the first ten
    // entries only, which pins the larger columns to the front.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 11), 10);
    EXPECT_EQ(std::count(sizes.begin(), sizes.begin() + 10, 11), 10);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 10), 6);
}

TEST(ParticleField, ColumnCountStaysWithinOneAndTheParticleCount)
{
    // The extremes push against both limits: one particle in a very narrow area must still get a
    // column, and seven in a very wide one must not get more than seven.
    for (int n : {1, 2, 3, 7, 170, 425}) {
        for (double aspect : {0.01, 0.2, 1.0, 3.0, 40.0}) {
            const int c = ParticleField::columnCount(n, 1000 * aspect, 1000);
            EXPECT_GE(c, 1);
            EXPECT_LE(c, n);
        }
    }
}

// The fixed size is what the 1488 and 948 in the tests rest on. Drift comes before intensity in
// the parameters but after it in the configuration.
FieldConfiguration config(EffectID effect, double drift, double intensity = 1.0, double motion = 1.0)
{
    return {effect, QSizeF(1440, 900), intensity, drift, motion};
}

// Null means either no animation under the key or one of another type.
const KeyframeAnimation* keyframes(const Layer& layer, const char* key)
{
    return dynamic_cast<const KeyframeAnimation*>(layer.animation(QString::fromLatin1(key)));
}

// Every particle's animated position at the start equals its given position,
// so a new field shows no jump and no empty band.
void expectStartsInPlace(const Layer& field)
{
    for (const LayerPtr& particle : field.sublayers()) {
        // Pending times are settled at 0 before the presentation is taken at that same local time.
        particle->resolvePendingTimes(0.0);
        const LayerPresentation p = particle->presentationAtLocalTime(0.0);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NEAR(p.position.x(), particle->position().x(), 1e-6);
        ASSERT_NEAR(p.position.y(), particle->position().y(), 1e-6);
        // Inside the extended area.
        ASSERT_GE(particle->position().x(), -24.0 - 1e-9);
        ASSERT_LE(particle->position().x(), 1440.0 + 24.0 + 1e-9);
        ASSERT_GE(particle->position().y(), -24.0 - 1e-9);
        ASSERT_LE(particle->position().y(), 900.0 + 24.0 + 1e-9);
    }
}

TEST(ParticleField, SnowflakesStartWhereTheirAnimationsPutThem)
{
    // Rightward, leftward, and a drift below 1, which gets no position.x animation at all.
    for (const double drift : {12.0, -12.0, 0.5}) {
        SCOPED_TRACE(drift);
        // The same seed for each drift keeps a failure repeatable.
        QRandomGenerator random(7);
        const LayerPtr field = ParticleField::makeSnowfield(config(EffectID::snow, drift), random);
        EXPECT_EQ(field->frame(), QRectF(0, 0, 1440, 900));
        ASSERT_EQ(int(field->sublayers().size()), 170);
        expectStartsInPlace(*field);
        // One in four of 170 would be about 42; the limits after the loop leave wide room around
        // that.
        int crystals = 0;
        for (const LayerPtr& flake : field->sublayers()) {
            const double size = flake->bounds().width();
            // Opacity tells the two kinds apart: crystals have exactly 0.9, while soft flakes stay
            // at or below 0.8.
            const bool crystal = flake->opacity() == 0.9;
            crystals += crystal ? 1 : 0;
            if (crystal) {
                EXPECT_TRUE(size >= 9 && size <= 15) << size;
            } else {
                EXPECT_TRUE(size >= 5 && size <= 9) << size;
                EXPECT_TRUE(flake->opacity() >= 0.55 && flake->opacity() <= 0.8);
            }
            EXPECT_EQ(flake->contentsScale(), 2.0);
            const KeyframeAnimation* fall = keyframes(*flake, "position.y");
            ASSERT_NE(fall, nullptr);
            EXPECT_EQ(fall->repeatCount(), Animation::Forever);
            // One fall covers 900 + 48 points, so 65 to 105 points per second means a duration
            // between about 14.6 and 9 seconds.
            const double speed = 948.0 / fall->duration();
            EXPECT_TRUE(speed >= 65 - 1e-9 && speed <= 105 + 1e-9) << speed;
            // Calm wind: only the sway moves the flake sideways.
            EXPECT_EQ(keyframes(*flake, "position.x") != nullptr, std::abs(drift) >= 1.0);
            const KeyframeAnimation* sway = keyframes(*flake, "transform.translation.x");
            ASSERT_NE(sway, nullptr);
            EXPECT_EQ(sway->valueCount(), 5);
            EXPECT_TRUE(sway->duration() >= 3 && sway->duration() <= 7);
        }
        // About one in four is a crystal.
        EXPECT_GT(crystals, 20);
        EXPECT_LT(crystals, 70);
    }
}

TEST(ParticleField, NegativeDriftReversesTheKeyframes)
{
    QRandomGenerator random(3);
    const LayerPtr field = ParticleField::makeSnowfield(config(EffectID::snow, -20.0), random);
    const KeyframeAnimation* drift = keyframes(*field->sublayers().front(), "position.x");
    ASSERT_NE(drift, nullptr);
    // Leftward drift swaps the end points and keeps the duration positive: 1488 / 20 is 74.4
    // seconds.
    EXPECT_DOUBLE_EQ(drift->valueAtProgress(0.0).x, 1440 + 24);
    EXPECT_DOUBLE_EQ(drift->valueAtProgress(1.0).x, -24);
    EXPECT_DOUBLE_EQ(drift->duration(), 1488.0 / 20.0);
}

TEST(ParticleField, CalmRainStillSlantsRightAndLeansItsTopLeft)
{
    QRandomGenerator random(11);
    // Calm wind gives rain a drift of 105 points per second.
    const LayerPtr field = ParticleField::makeRainfield(config(EffectID::rain, 105.0, 0.6, 0.45), random);
    // Reduced motion slows the rain without stopping it. The last 0.45 is the motion passed above,
    // giving 0.7525; full motion would give 1. Drift becomes about 79 points per second, and the
    // fall range 620 to 900 becomes about 467 to 677.
    const double f = 0.55 + 0.45 * 0.45;
    expectStartsInPlace(*field);
    for (const LayerPtr& drop : field->sublayers()) {
        const KeyframeAnimation* drift = keyframes(*drop, "position.x");
        ASSERT_NE(drift, nullptr);
        EXPECT_NEAR(drift->duration(), 1488.0 / (105.0 * f), 1e-9);
        EXPECT_DOUBLE_EQ(drift->valueAtProgress(0.0).x, -24);
        EXPECT_EQ(drop->animation(QStringLiteral("transform.translation.x")), nullptr);
        const double fall = 948.0 / keyframes(*drop, "position.y")->duration();
        EXPECT_TRUE(fall >= 620 * f - 1e-6 && fall <= 900 * f + 1e-6);
        // The lean follows the drop's real path, so slower drops tilt more: about 9.6 degrees at
        // the slowest fall and 6.7 at the fastest.
        const double tilt = std::atan2(105.0 * f, fall);
        // For a pure rotation m11 is the cosine and m12 the sine, so atan2 gives the angle back.
        const QTransform t = drop->affineTransform();
        EXPECT_NEAR(std::atan2(t.m12(), t.m11()), tilt, 1e-9);
        // The streak's upper end lies left of its centre.
        EXPECT_LT(t.map(QPointF(0, 10)).x(), 0.0);
        const double length = drop->bounds().height();
        EXPECT_TRUE(length >= 13 && length <= 29);
        // One eighth is also the proportion of the 6 x 48 streak picture, so it is not stretched.
        EXPECT_DOUBLE_EQ(drop->bounds().width(), 0.125 * length);
    }
}

TEST(ParticleField, StormIsDenserFasterAndLonger)
{
    QRandomGenerator random(5);
    const LayerPtr field = ParticleField::makeRainfield(config(EffectID::storm, 259.0), random);
    EXPECT_EQ(int(field->sublayers().size()), 283);
    for (const LayerPtr& drop : field->sublayers()) {
        const double fall = 948.0 / keyframes(*drop, "position.y")->duration();
        // Motion is 1 here, so the limits apply unscaled. They overlap those of rain (620 to 900),
        // so a single storm drop need not be faster than every raindrop.
        EXPECT_TRUE(fall >= 820 - 1e-6 && fall <= 1100 + 1e-6);
        EXPECT_TRUE(drop->bounds().height() >= 18 && drop->bounds().height() <= 36);
    }
}

// Every particle is drawn, straight into the pixels or through the painter,
// and both ways put it in the same place.
TEST(ParticleField, EveryParticleIsDrawnEitherWay)
{
    for (const EffectID effect : {EffectID::snow, EffectID::storm}) {
        SCOPED_TRACE(effect.rawValue().toStdString());
        QRandomGenerator random(21);
        const LayerPtr field = effect == EffectID::snow
            ? ParticleField::makeSnowfield(config(effect, 8.0), random)
            : ParticleField::makeRainfield(config(effect, 259.0), random);
        QImage direct(1440, 900, QImage::Format_ARGB32_Premultiplied);
        QImage painted(1440, 900, QImage::Format_ARGB32);   // not blittable: the painter draws
        LayerPaintContext counts[2];
        int index = 0;
        for (QImage* image : {&direct, &painted}) {
            image->fill(Qt::transparent);
            QPainter painter(image);
            // Both passes use the same field and the same time, so the pixels can be compared. The
            // painter ends with each round, before its image is read.
            counts[index++] = LayerPainter::paint(painter, *field, QSizeF(1440, 900), 5.0);
        }
        EXPECT_EQ(counts[0].particlesDrawn, int(field->sublayers().size()));
        EXPECT_EQ(counts[1].particlesDrawn, int(field->sublayers().size()));
        int lit = 0;
        int differ = 0;
        for (int y = 0; y < 900; ++y) {
            for (int x = 0; x < 1440; ++x) {
                const int a = qAlpha(direct.pixel(x, y));
                const int b = qAlpha(painted.pixel(x, y));
                lit += a > 0 ? 1 : 0;
                // Only a clear alpha difference counts, since the two ways may smooth edges
                // differently.
                differ += std::abs(a - b) > 40 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, int(field->sublayers().size()) * 10);
        // At most about 2 percent may differ: with 2000 lit pixels, fewer than 40.
        EXPECT_LT(differ, lit / 50);
    }
}

} // namespace
