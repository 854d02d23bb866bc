/*
 * Builds the particle emitters for the weather effects that aren't drawn as fields. Each weather
 * builder places an emission area relative to the container, fills in one or two cells and returns
 * a new emitter that the layer engine then runs alone. Intensity and motion scale only the birth
 * rates, so reduced motion gives fewer particles, not slower ones. The seed emitter instead starts
 * from a cell of a finished leaf or petal emitter, so that one must be built first.
 */
#include "Tarvo/Overlay/WeatherEmitters.h"

#include "Tarvo/Overlay/ParticleArt.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

struct Tint
{
    double r, g, b, a;
};

EmitterCell cell(const QString& name, const QImage& image, double birthRate, Tint tint)
{
    EmitterCell c;
    c.name = name;
    c.contents = image;
    c.contentsScale = 2.0;
    // The rate is rounded to single precision before it is stored as a double, so comparing it
    // with the unrounded product can fail.
    c.birthRate = double(float(birthRate));
    c.red = tint.r;
    c.green = tint.g;
    c.blue = tint.b;
    c.alpha = tint.a;
    return c;
}

EmitterPtr shaped(const QSizeF& container, EmitterLayer::Shape shape, EmitterLayer::Mode mode,
                  EmitterLayer::RenderMode render, QPointF position, QSizeF size)
{
    // Starts from the common defaults, which include a fresh random seed, then replaces the shape,
    // mode, render mode, position and size.
    EmitterPtr emitter = WeatherEmitters::makeEmitter(container);
    emitter->setEmitterShape(shape);
    emitter->setEmitterMode(mode);
    emitter->setRenderMode(render);
    emitter->setEmitterPosition(position);
    emitter->setEmitterSize(size);
    return emitter;
}

} // namespace

EmitterPtr WeatherEmitters::makeEmitter(const QSizeF& container)
{
    auto emitter = EmitterLayer::create();
    emitter->setContentsScale(2.0);
    emitter->setFrame(QRectF(QPointF(0, 0), container));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    emitter->setEmitterMode(EmitterLayer::Mode::Surface);
    emitter->setRenderMode(EmitterLayer::RenderMode::Unordered);
    // This is the layer's own rate, apart from the cells' rates; the view later sets it to 0 to
    // stop a seed emitter without touching its cells.
    emitter->setBirthRate(1.0);
    // Every emitter its own particles, so two screens never mirror each other.
    emitter->setSeed(QRandomGenerator::global()->generate());
    return emitter;
}

std::vector<EmitterPtr> WeatherEmitters::mistEmitters(const QSizeF& container, double i, double m)
{
    const double w = container.width();
    const double h = container.height();
    // With y pointing up, this is a band from 0.18 to 0.46 of the height. It reaches 0.2 of the
    // width past either side, so new mist also forms beyond the edges.
    EmitterPtr emitter = shaped(container, EmitterLayer::Shape::Rectangle, EmitterLayer::Mode::Volume,
        EmitterLayer::RenderMode::Unordered, QPointF(0.5 * w, 0.32 * h), QSizeF(1.4 * w, 0.28 * h));
    // At intensity 0.5 with reduced motion the rate is 1.6 * 0.5 * 0.45 = 0.36 a second; over a 46
    // second life that keeps about 17 puffs alive.
    EmitterCell mist = cell(QStringLiteral("mist"), ParticleArt::mist(), 1.6 * i * m, {0.82, 0.88, 0.96, 0.5});
    mist.lifetime = 46;
    mist.lifetimeRange = 12;
    mist.velocity = 7;
    mist.velocityRange = 4;
    mist.emissionLongitude = 0;
    mist.emissionRange = 0.5;
    mist.scale = 1.2;
    mist.scaleRange = 0.7;
    mist.alphaSpeed = 0.003;
    emitter->setCells({mist});
    return {emitter};
}

std::vector<EmitterPtr> WeatherEmitters::cloudEmitters(const QSizeF& container, double i, double m)
{
    const double w = container.width();
    const double h = container.height();
    // The clouds form higher up, between 0.62 and 0.82 of the height, and up to a quarter of the
    // width beyond each side.
    EmitterPtr emitter = shaped(container, EmitterLayer::Shape::Rectangle, EmitterLayer::Mode::Volume,
        EmitterLayer::RenderMode::Unordered, QPointF(0.5 * w, 0.72 * h), QSizeF(1.5 * w, 0.2 * h));
    EmitterCell cloud = cell(QStringLiteral("cloud"), ParticleArt::cloud(), 0.5 * i * m, {0.9, 0.93, 0.98, 0.55});
    cloud.lifetime = 70;
    cloud.velocity = 4;
    cloud.velocityRange = 2;
    cloud.emissionLongitude = 0;
    cloud.emissionRange = 0.2;
    cloud.scale = 1.4;
    cloud.scaleRange = 0.5;
    cloud.alphaSpeed = 0.002;
    // A thinner, faster mist shares the clouds' emitter, so both form in the same band.
    EmitterCell mist = cell(QStringLiteral("cloudMist"), ParticleArt::mist(), 0.9 * i * m, {0.88, 0.92, 0.98, 0.42});
    mist.lifetime = 55;
    mist.velocity = 9;
    mist.velocityRange = 4;
    mist.emissionLongitude = 0;
    mist.emissionRange = 0.15;
    mist.scale = 0.9;
    mist.scaleRange = 0.4;
    mist.alphaSpeed = 0.003;
    emitter->setCells({cloud, mist});
    return {emitter};
}

std::vector<EmitterPtr> WeatherEmitters::leafEmitters(const QSizeF& container, double i, double wind, double m,
                                                      bool petal)
{
    const double w = container.width();
    const double h = container.height();
    // The line lies 30 points above the top edge, so leaves come into view by falling instead of
    // appearing on screen. It overhangs each side by 0.15 of the width, which leaves some to be
    // blown in from the side.
    EmitterPtr emitter = shaped(container, EmitterLayer::Shape::Line, EmitterLayer::Mode::Surface,
        EmitterLayer::RenderMode::Unordered, QPointF(0.5 * w, h + 30), QSizeF(1.3 * w, 1));
    EmitterCell c = petal
        ? cell(QStringLiteral("petal"), ParticleArt::petal(), 14 * i * m, {1.0, 0.75, 0.82, 0.85})
        : cell(QStringLiteral("leaf"), ParticleArt::leaf(), 11 * i * m, {0.95, 0.56, 0.25, 0.9});
    c.lifetime = 15;
    c.lifetimeRange = 5;
    c.velocity = 82;
    c.velocityRange = 26;
    // Minus a quarter turn is straight down, as y points up.
    c.emissionLongitude = -Pi / 2;
    c.emissionRange = 0.45;
    // Wind acts as a sideways acceleration, not a starting speed: a wind of 5 gives 40 points per
    // second squared, so paths bend more the longer a leaf falls.
    c.xAcceleration = 8 * wind;
    // Gravity adds to the starting speed: in 15 seconds a leaf covers about 82 * 15 + 6 * 15 * 15
    // / 2 = 1905 points, enough to cross a tall screen.
    c.yAcceleration = -6;
    c.scale = petal ? 0.78 : 0.9;
    c.scaleRange = 0.14;
    c.spin = 1.8;
    c.spinRange = 2.5;
    c.alphaSpeed = 0.008;
    emitter->setCells({c});
    return {emitter};
}

std::vector<EmitterPtr> WeatherEmitters::fireflyEmitters(const QSizeF& container, double i, double m)
{
    const double w = container.width();
    const double h = container.height();
    // Fireflies appear between 0.13 and 0.55 of the height; additive drawing makes overlapping
    // glows brighter.
    EmitterPtr emitter = shaped(container, EmitterLayer::Shape::Rectangle, EmitterLayer::Mode::Volume,
        EmitterLayer::RenderMode::Additive, QPointF(0.5 * w, 0.34 * h), QSizeF(0.95 * w, 0.42 * h));
    EmitterCell big = cell(QStringLiteral("firefly"), ParticleArt::glow(), 5.4 * i * m, {1.0, 0.85, 0.45, 0.9});
    big.lifetime = 11;
    big.lifetimeRange = 4;
    big.velocity = 9;
    big.velocityRange = 7;
    // A full turn of spread sends them off in every direction, so no heading is set.
    big.emissionRange = 2 * Pi;
    big.scale = 0.21;
    big.scaleRange = 0.1;
    big.scaleSpeed = 0.004;
    big.spin = 0.2;
    big.spinRange = 0.6;
    // The glow dims with age but is still visible at the end: 0.9 - 0.03 * 11 leaves an alpha of
    // about 0.57.
    big.alphaSpeed = -0.03;
    EmitterCell small = cell(QStringLiteral("smallFirefly"), ParticleArt::glow(), 3.8 * i * m, {1.0, 0.9, 0.6, 0.7});
    small.lifetime = 9;
    small.velocity = 14;
    small.velocityRange = 8;
    small.emissionRange = 2 * Pi;
    small.scale = 0.11;
    small.scaleRange = 0.05;
    small.alphaSpeed = -0.04;
    emitter->setCells({big, small});
    return {emitter};
}

std::vector<EmitterPtr> WeatherEmitters::clearEmitters(const QSizeF& container, double i, double m)
{
    const double w = container.width();
    const double h = container.height();
    // The dust fills the whole container, since it drifts too slowly to spread from an edge.
    EmitterPtr emitter = shaped(container, EmitterLayer::Shape::Rectangle, EmitterLayer::Mode::Volume,
        EmitterLayer::RenderMode::Additive, QPointF(0.5 * w, 0.5 * h), QSizeF(w, h));
    EmitterCell dust = cell(QStringLiteral("dust"), ParticleArt::dust(), 1.1 * i * m, {1.0, 0.95, 0.82, 0.5});
    dust.lifetime = 20;
    dust.lifetimeRange = 6;
    dust.velocity = 2.4;
    dust.velocityRange = 1.5;
    dust.emissionRange = 2 * Pi;
    dust.scale = 0.42;
    dust.scaleRange = 0.2;
    dust.alphaSpeed = -0.004;
    emitter->setCells({dust});
    return {emitter};
}

EmitterPtr WeatherEmitters::seedEmitter(const EmitterLayer& source, const QSizeF& container, bool petal,
                                        double intensity)
{
    if (source.cells().empty())
        return nullptr;
    // The copy keeps the source's picture, tint, scale, spin and wind; only what is set below
    // differs.
    EmitterCell copy = source.cells().front();
    EmitterPtr emitter = makeEmitter(container);
    emitter->setFrame(QRectF(QPointF(0, 0), container));
    emitter->setEmitterShape(EmitterLayer::Shape::Rectangle);
    emitter->setEmitterMode(EmitterLayer::Mode::Volume);
    emitter->setEmitterPosition(QPointF(container.width() / 2, container.height() / 2));
    emitter->setEmitterSize(container);
    emitter->setRenderMode(EmitterLayer::RenderMode::Unordered);
    // The floor of 0.12 keeps the burst from vanishing in faint weather. Over the 0.12 seconds it
    // emits, full intensity gives about 150 * 0.12 = 18 petals, and the floor about 2.
    copy.birthRate = double(float(std::max(intensity, 0.12))) * (petal ? 150.0 : 130.0);
    // A leaf's 15 seconds become 7, matching SeedLifeSeconds, when the caller removes the layer.
    copy.lifetime = std::clamp(copy.lifetime, 2.2, 7.0);
    // Seeded particles start in mid-screen, so they set off much slower than the 82 of those
    // entering from above.
    copy.velocity = 24;
    copy.velocityRange = 30;
    copy.emissionLongitude = -Pi / 2;
    copy.emissionRange = 0.7;
    copy.alphaSpeed = 0;
    emitter->setCells({copy});
    return emitter;
}
