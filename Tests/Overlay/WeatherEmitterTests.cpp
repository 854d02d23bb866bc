// The emitter effects: geometry and cells per effect, how intensity, reduced
// motion and wind change them, and the seeding emitter of leaves and petals.
#include "Tarvo/Overlay/WeatherEmitters.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

// Compares the emitters that WeatherEmitters builds with expected values, without painting
// anything. cases() pairs each effect with a builder taking intensity and motion, and the general
// tests run every row through the same checks. Wind, the seeding emitter and the births themselves
// have tests of their own with fixed inputs. Positions and sizes belong to one 1440 x 900 screen
// with y growing upwards, as the fall of the leaves shows.
const QSizeF screen(1440, 900);
constexpr double Pi = std::numbers::pi;

using Builder = std::function<std::vector<EmitterPtr>(double intensity, double motion)>;

// One row of the table. build hides the builders' differing signatures behind intensity and
// motion; the leaf and petal rows bind wind 3.0 and the petal flag.
struct EmitterCase
{
    const char* name;
    Builder build;
    EmitterLayer::Shape shape;
    EmitterLayer::Mode mode;
    EmitterLayer::RenderMode render;
    QPointF position;
    QSizeF size;
    std::vector<double> birthRatesAtFull;   // per cell, i = 1, m = 1
};

std::vector<EmitterCase> cases()
{
    using S = EmitterLayer::Shape;
    using M = EmitterLayer::Mode;
    using R = EmitterLayer::RenderMode;
    const double w = screen.width();
    const double h = screen.height();
    return {
        {"mist", [](double i, double m) { return WeatherEmitters::mistEmitters(screen, i, m); }, S::Rectangle,
            M::Volume, R::Unordered, {0.5 * w, 0.32 * h}, {1.4 * w, 0.28 * h}, {1.6}},
        {"clouds", [](double i, double m) { return WeatherEmitters::cloudEmitters(screen, i, m); }, S::Rectangle,
            M::Volume, R::Unordered, {0.5 * w, 0.72 * h}, {1.5 * w, 0.2 * h}, {0.5, 0.9}},
        {"leaves", [](double i, double m) { return WeatherEmitters::leafEmitters(screen, i, 3.0, m, false); },
            S::Line, M::Surface, R::Unordered, {0.5 * w, h + 30}, {1.3 * w, 1}, {11}},
        {"petals", [](double i, double m) { return WeatherEmitters::leafEmitters(screen, i, 3.0, m, true); },
            S::Line, M::Surface, R::Unordered, {0.5 * w, h + 30}, {1.3 * w, 1}, {14}},
        {"fireflies", [](double i, double m) { return WeatherEmitters::fireflyEmitters(screen, i, m); },
            S::Rectangle, M::Volume, R::Additive, {0.5 * w, 0.34 * h}, {0.95 * w, 0.42 * h}, {5.4, 3.8}},
        {"clear", [](double i, double m) { return WeatherEmitters::clearEmitters(screen, i, m); }, S::Rectangle,
            M::Volume, R::Additive, {0.5 * w, 0.5 * h}, {w, h}, {1.1}},
    };
}

TEST(WeatherEmitters, EachEffectHasOneEmitterOfItsShape)
{
    for (const EmitterCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<EmitterPtr> emitters = c.build(1.0, 1.0);
        ASSERT_EQ(emitters.size(), 1u);
        const EmitterLayer& e = *emitters.front();
        EXPECT_EQ(e.emitterShape(), c.shape);
        EXPECT_EQ(e.emitterMode(), c.mode);
        EXPECT_EQ(e.renderMode(), c.render);
        EXPECT_EQ(e.emitterPosition(), c.position);
        EXPECT_EQ(e.emitterSize(), c.size);
        EXPECT_EQ(e.frame(), QRectF(QPointF(0, 0), screen));
        EXPECT_EQ(e.contentsScale(), 2.0);
        EXPECT_EQ(e.birthRate(), 1.0);
        ASSERT_EQ(e.cells().size(), c.birthRatesAtFull.size());
        for (size_t k = 0; k < e.cells().size(); ++k) {
            // Rates pass through single precision, so 1.6 comes back as about 1.60000002. Rounding
            // the expected value the same way keeps the strict comparison usable.
            EXPECT_DOUBLE_EQ(e.cells()[k].birthRate, double(float(c.birthRatesAtFull[k])));
            EXPECT_FALSE(e.cells()[k].contents.isNull());
            EXPECT_EQ(e.cells()[k].contentsScale, 2.0);
        }
    }
}

TEST(WeatherEmitters, ReducedMotionScalesOnlyTheBirthRates)
{
    for (const EmitterCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The pointer is copied out because the vector is a temporary; the layer would be gone
        // with it otherwise.
        const EmitterPtr fullLayer = c.build(0.8, 1.0).front();
        const EmitterPtr reducedLayer = c.build(0.8, 0.45).front();
        const EmitterLayer& full = *fullLayer;
        const EmitterLayer& reduced = *reducedLayer;
        for (size_t k = 0; k < full.cells().size(); ++k) {
            const EmitterCell& a = full.cells()[k];
            const EmitterCell& b = reduced.cells()[k];
            // For mist, 1.6 x 0.8 x 0.45 = 0.576, rounded to float once at the end.
            EXPECT_DOUBLE_EQ(b.birthRate, double(float(c.birthRatesAtFull[k] * 0.8 * 0.45)));
            EXPECT_EQ(a.lifetime, b.lifetime);
            EXPECT_EQ(a.velocity, b.velocity);
            EXPECT_EQ(a.scale, b.scale);
            EXPECT_EQ(a.alphaSpeed, b.alphaSpeed);
        }
    }
}

TEST(WeatherEmitters, LowestIntensityStillEmits)
{
    for (const EmitterCase& c : cases()) {
        const EmitterPtr layer = c.build(0.05, 0.45).front();
        for (const EmitterCell& cell : layer->cells())
            EXPECT_GT(cell.birthRate, 0.0) << c.name;
    }
    // 1.6 x 0.05 = 0.08, and x 0.45 = 0.036: a low intensity isn't raised here, unlike in the
    // seeding emitter.
    EXPECT_FLOAT_EQ(float(WeatherEmitters::mistEmitters(screen, 0.05, 1.0).front()->cells()[0].birthRate), 0.08f);
    EXPECT_FLOAT_EQ(float(WeatherEmitters::mistEmitters(screen, 0.05, 0.45).front()->cells()[0].birthRate), 0.036f);
}

TEST(WeatherEmitters, WindPushesLeavesAndPetalsSideways)
{
    for (const bool petal : {false, true}) {
        for (const double wind : {0.0, 6.5, -4.0}) {
            const EmitterPtr layer = WeatherEmitters::leafEmitters(screen, 0.6, wind, 1.0, petal).front();
            const EmitterCell& cell = layer->cells()[0];
            // Wind works as a sideways acceleration, so 6.5 gives 52 and -4 gives -32, while the
            // fall, size and spin below don't depend on it.
            EXPECT_DOUBLE_EQ(cell.xAcceleration, 8 * wind);
            EXPECT_DOUBLE_EQ(cell.yAcceleration, -6);
            EXPECT_DOUBLE_EQ(cell.emissionLongitude, -Pi / 2);
            EXPECT_DOUBLE_EQ(cell.scale, petal ? 0.78 : 0.9);
            EXPECT_DOUBLE_EQ(cell.spin, 1.8);
            EXPECT_DOUBLE_EQ(cell.spinRange, 2.5);
        }
    }
}

TEST(WeatherEmitters, SeedingCopiesTheCellAndScattersItOverTheScreen)
{
    struct SeedCase
    {
        bool petal;
        double intensity;
        double rate;
    };
    // The rate is 130 for leaves or 150 for petals times the intensity, which is rounded to float.
    // An intensity of 0.05 counts as 0.12 and gives about 15.6; 0.45 x 0.6 = 0.27 is used as it is
    // and gives about 40.5.
    const SeedCase seeds[] = {{false, 1.0, 130.0}, {true, 1.0, 150.0}, {false, 0.05, double(0.12f) * 130},
        {true, 0.45 * 0.6, double(float(0.45 * 0.6)) * 150}};
    for (const SeedCase& s : seeds) {
        // The source's own intensity of 0.6 must not show in the seed's rate; its wind of -2 gives
        // the -16 checked below.
        const EmitterPtr source = WeatherEmitters::leafEmitters(screen, 0.6, -2.0, 1.0, s.petal).front();
        const EmitterPtr seed = WeatherEmitters::seedEmitter(*source, screen, s.petal, s.intensity);
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->emitterShape(), EmitterLayer::Shape::Rectangle);
        EXPECT_EQ(seed->emitterMode(), EmitterLayer::Mode::Volume);
        EXPECT_EQ(seed->emitterPosition(), QPointF(720, 450));
        EXPECT_EQ(seed->emitterSize(), screen);
        ASSERT_EQ(seed->cells().size(), 1u);
        const EmitterCell& cell = seed->cells()[0];
        EXPECT_DOUBLE_EQ(cell.birthRate, s.rate);
        EXPECT_DOUBLE_EQ(cell.lifetime, 7.0);   // 15 s clamped
        EXPECT_DOUBLE_EQ(cell.velocity, 24);
        EXPECT_DOUBLE_EQ(cell.velocityRange, 30);
        EXPECT_DOUBLE_EQ(cell.emissionRange, 0.7);
        EXPECT_DOUBLE_EQ(cell.alphaSpeed, 0);
        // Kept from the source cell.
        EXPECT_DOUBLE_EQ(cell.xAcceleration, -16);
        // The same cache key means that the seed shares the source's picture instead of drawing
        // another.
        EXPECT_EQ(cell.contents.cacheKey(), source->cells()[0].contents.cacheKey());
    }
    // With no cell to copy there is no seed, so a caller has to expect null.
    EmitterLayer empty;
    EXPECT_EQ(WeatherEmitters::seedEmitter(empty, screen, false, 1.0), nullptr);
}

TEST(WeatherEmitters, BirthsFallInsideTheirShape)
{
    // Mist's band, with a seed-stable emitter and a minute of births.
    EmitterPtr mist = WeatherEmitters::mistEmitters(screen, 1.0, 1.0).front();
    mist->setSeed(99);
    mist->resolvePendingTimes(0.0);
    int checked = 0;
    for (const EmitterLayer::Particle& p : mist->particlesAt(60.0)) {
        // Born in the band, then drifting right and spreading slowly: at
        // most (7 + 4) pt/s over its age.
        const double age = 60.0 - p.birthTime;
        const double reach = 11.0 * age + 1e-6;
        // Births lie within x -288 to 1728 and y 162 to 414; reach widens these limits by what the
        // particle can have travelled at its age.
        EXPECT_GE(p.position.x(), 720 - 0.7 * 1440 - reach);
        EXPECT_LE(p.position.x(), 720 + 0.7 * 1440 + reach);
        EXPECT_GE(p.position.y(), 288 - 126 - reach);
        EXPECT_LE(p.position.y(), 288 + 126 + reach);
        ++checked;
    }
    // Guards against a loop that had nothing to check. 1.6 a second makes about 96 births in the
    // minute, which leaves room for those that have died by then.
    EXPECT_GT(checked, 40);
}

} // namespace
