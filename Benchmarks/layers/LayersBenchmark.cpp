// Frame costs of the layer engine: particles painted into a full-HD frame.
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// Two kinds of scene are painted into one full-HD image: Scene, a single emitter with 1500
// particles, and BM_SnowField, one animated layer per flake. paintParticles is the shared body of
// the emitter's painting cases, while BM_ClearOnly and BM_SimulateOnly time the wiping and the
// particle sums alone, so that a frame's cost can be split. Scene time starts at t = 20, when the
// emitter has long been full and the animations are under way.
constexpr double Width = 1920.0;
constexpr double Height = 1080.0;

// A soft round flake, 24 px (12 pt at contents scale 2).
QImage flake()
{
    QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(12, 12), 12);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), g);
    return img;
}

struct Scene
{
    LayerPtr root = Layer::create();
    // Kept here as well as in the tree, so that BM_SimulateOnly can call the emitter without
    // painting.
    std::shared_ptr<EmitterLayer> emitter = EmitterLayer::create();

    explicit Scene(bool spin, bool additive)
    {
        root->setFrame(QRectF(0, 0, Width, Height));
        emitter->setFrame(QRectF(0, 0, Width, Height));
        emitter->setEmitterShape(EmitterLayer::Shape::Rectangle);
        emitter->setEmitterMode(EmitterLayer::Mode::Volume);
        emitter->setEmitterPosition(QPointF(Width / 2, Height / 2));
        emitter->setEmitterSize(QSizeF(Width, Height));
        emitter->setRenderMode(additive ? EmitterLayer::RenderMode::Additive : EmitterLayer::RenderMode::Unordered);
        emitter->setSeed(7);
        EmitterCell cell;
        cell.contents = flake();
        cell.contentsScale = 2.0;
        cell.birthRate = 150.0;      // × 10 s lifetime = 1500 alive
        cell.lifetime = 10.0;
        cell.velocity = 20.0;
        cell.velocityRange = 10.0;
        cell.emissionLongitude = -std::numbers::pi / 2;
        cell.emissionRange = 0.6;
        cell.scale = 1.0;
        cell.scaleRange = 0.4;
        cell.alpha = 0.9;
        // Over 10 s alpha drops by 0.2, from 0.9 to 0.7, so flakes are still plainly visible when
        // they die.
        cell.alphaSpeed = -0.02;
        if (spin) {
            cell.spin = 1.8;
            cell.spinRange = 2.5;
        }
        emitter->setCells({cell});
        emitter->resolvePendingTimes(0.0);   // emitting since t = 0: full at t = 10
        root->addSublayer(emitter);
    }
};

// With clear off, each frame is drawn over the earlier ones: the picture fills up with old flakes,
// but the time is that of the drawing alone. The count reported is the last frame's.
void paintParticles(benchmark::State& state, bool spin, bool additive, bool clear)
{
    Scene scene(spin, additive);
    QImage frame(int(Width), int(Height), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    double t = 20.0;
    int drawn = 0;
    // First frame makes the sprite variants.
    {
        // The block ends this painter, since a QImage takes one active painter at a time and the
        // loop opens its own.
        QPainter p(&frame);
        LayerPainter::paint(p, *scene.root, QSizeF(Width, Height), t);
    }
    for (auto _ : state) {
        if (clear)
            frame.fill(Qt::transparent);
        QPainter p(&frame);
        const LayerPaintContext c = LayerPainter::paint(p, *scene.root, QSizeF(Width, Height), t);
        drawn = c.particlesDrawn;
        t += 1.0 / 60.0;
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["particles"] = drawn;
}

void BM_Particles1500(benchmark::State& state)
{
    paintParticles(state, false, false, false);
}

void BM_Particles1500Spinning(benchmark::State& state)
{
    paintParticles(state, true, false, false);
}

void BM_Particles1500Additive(benchmark::State& state)
{
    paintParticles(state, false, true, false);
}

void BM_Particles1500WithClear(benchmark::State& state)
{
    paintParticles(state, false, false, true);
}

// Writes 1920 * 1080 * 4 bytes, about 8.3 MB, in each iteration.
void BM_ClearOnly(benchmark::State& state)
{
    QImage frame(int(Width), int(Height), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_SimulateOnly(benchmark::State& state)
{
    Scene scene(false, false);
    std::vector<EmitterLayer::Particle> out;
    scene.emitter->resolvePendingTimes(0.0);
    double t = 20.0;
    for (auto _ : state) {
        scene.emitter->particlesAt(t, out);
        t += 1.0 / 60.0;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["particles"] = double(out.size());
}

// A snow field: one layer per flake, each falling and drifting on endless
// keyframe animations, as the falling-snow effect builds it.
void BM_SnowField(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool rotated = state.range(1) != 0;
    auto root = Layer::create();
    root->setFrame(QRectF(0, 0, Width, Height));
    const QImage image = flake();
    for (int i = 0; i < count; ++i) {
        auto f = Layer::create();
        const double size = 5.0 + (i % 11);
        f->setBounds(QRectF(0, 0, size, rotated ? size * 4 : size));
        // Spreads the flakes without a random source, so that runs share the same field: i = 20
        // gives x = 1940 mod 1920 = 20 and y = 1060.
        f->setPosition(QPointF(std::fmod(i * 97.0, Width), std::fmod(i * 53.0, Height)));
        f->setContents(image);
        f->setContentsScale(2.0);
        f->setOpacity(0.55 + (i % 5) * 0.08);
        if (rotated)
            f->setAffineTransform(QTransform().rotateRadians(0.2));
        KeyframeAnimation fall(QStringLiteral("position.y"));
        // y runs up, so this falls from 24 above the top edge to 24 below the bottom. An unrotated
        // flake is at most 15 high and so is out of sight when the cycle jumps back to the top.
        fall.setValues({Height + 24.0, -24.0});
        fall.setDuration(12.0 + (i % 7));
        fall.setRepeatCount(Animation::Forever);
        // Shifts each flake within its cycle, flake 10 by 3.7 s for example, so that they do not
        // start falling as one row.
        fall.setTimeOffset(i * 0.37);
        fall.setBeginTime(1.0);
        f->addAnimation(fall, QStringLiteral("position.y"));
        KeyframeAnimation sway(QStringLiteral("transform.translation.x"));
        // The same value at both ends lets the sway repeat without a jump.
        sway.setValues({-4.0, 4.0, -4.0});
        sway.setDuration(5.0);
        sway.setRepeatCount(Animation::Forever);
        sway.setBeginTime(1.0);
        f->addAnimation(sway, QStringLiteral("transform.translation.x"));
        root->addSublayer(f);
    }
    QImage frame(int(Width), int(Height), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    double t = 20.0;
    for (auto _ : state) {
        QPainter p(&frame);
        LayerPainter::paint(p, *root, QSizeF(Width, Height), t);
        t += 1.0 / 60.0;
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

// The first argument is the number of flakes, the second whether they are tall and tilted: 170
// plain ones, then 425 tilted ones. Of the five repetitions only aggregates such as the mean and
// median are reported.
BENCHMARK(BM_SnowField)->Args({170, 0})->Args({425, 1})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Particles1500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Particles1500Spinning)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Particles1500Additive)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Particles1500WithClear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SimulateOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is made, so this must come first;
    // with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
