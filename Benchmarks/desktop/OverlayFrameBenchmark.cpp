// A full-screen (1920x1080) overlay frame with 1500 falling, turning flakes
// (the demo's snow), measured the ways a window can clear its frame: all of
// it; only what the previous frame covered, worked out apart
// (LayerCoverage); or, as OverlayWindow does, only where the painter says it
// drew the last frame's particles, cleared band by band while drawing
// (DeferredClear). Each iteration advances 1/60 s.
#include "platform/surfaces/LayerCoverage.h"
#include "platform/layers/DeferredClear.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPainter.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Three benchmarks paint the same seeded snow into an image they keep from frame to frame, so
// their times differ by the clearing. Each steps its own clock from t = lifetime, when an emitter
// started at t = 0 has reached its full number. The two that clear by coverage swap a pair of
// LayerCoverage objects after each frame, as what is covered now must be cleared next.
const QSize screen(1920, 1080);
constexpr double lifetime = 12.0;

LayerPtr snowTree()
{
    QImage flake(16, 16, QImage::Format_ARGB32_Premultiplied);
    flake.fill(Qt::transparent);
    {
        QPainter painter(&flake);
        QRadialGradient glow(QPointF(8, 8), 8);
        glow.setColorAt(0, Qt::white);
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QRectF(0, 0, 16, 16));
    }
    EmitterCell cell;
    cell.contents = flake;
    cell.contentsScale = 2.0;
    // Births per second times lifetime gives the number alive: 1500 / 12 = 125 a second, so 1500
    // flakes once the first have lived 12 s.
    cell.birthRate = 1500 / lifetime;
    cell.lifetime = lifetime;
    // 1080 / 12 * 0.9 = 81 units a second, or 972 in a lifetime; the downward acceleration of 4
    // adds 288, so a flake sent straight down at this speed passes the bottom edge before it dies.
    cell.velocity = screen.height() / lifetime * 0.9;
    cell.velocityRange = 25;
    cell.emissionLongitude = -M_PI / 2;
    cell.emissionRange = 0.5;
    cell.yAcceleration = -4;
    cell.xAcceleration = 3;
    cell.scale = 0.7;
    cell.scaleRange = 0.35;
    cell.spinRange = 1.0;
    cell.alpha = 0.9;

    LayerPtr root = Layer::create();
    root->setFrame(QRectF(QPointF(), QSizeF(screen)));
    auto emitter = EmitterLayer::create();
    emitter->setFrame(QRectF(QPointF(), QSizeF(screen)));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    // y runs up in the layer tree, so flakes are born 10 units above the top edge and -M_PI / 2
    // sends them down.
    emitter->setEmitterPosition(QPointF(screen.width() / 2.0, screen.height() + 10));
    emitter->setEmitterSize(QSizeF(screen.width() * 1.1, 1));
    emitter->setSeed(2026);
    emitter->setCells({cell});
    root->addSublayer(emitter);
    emitter->resolvePendingTimes(0.0);
    return root;
}

void paintFrame(QImage& image, Layer& root, double t)
{
    QPainter painter(&image);
    LayerPainter::paint(painter, root, QSizeF(screen), t);
}

void BM_FrameClearingEverything(benchmark::State& state)
{
    LayerPtr root = snowTree();
    QImage frame(screen, QImage::Format_ARGB32_Premultiplied);
    double t = lifetime;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        paintFrame(frame, *root, t);
        benchmark::ClobberMemory();
        t += 1.0 / 60.0;
    }
}
BENCHMARK(BM_FrameClearingEverything)->Unit(benchmark::kMillisecond);

void BM_FrameClearingCoverage(benchmark::State& state)
{
    LayerPtr root = snowTree();
    QImage frame(screen, QImage::Format_ARGB32_Premultiplied);
    // The first iteration has no earlier coverage to clear, and a new QImage starts with undefined
    // pixels, so it is wiped once here.
    frame.fill(Qt::transparent);
    LayerCoverage previous;
    previous.reset(screen);
    LayerCoverage current;
    const QTransform flip = LayerPainter::flip(screen.height());
    double t = lifetime;
    for (auto _ : state) {
        previous.clear(frame, 1.0);
        paintFrame(frame, *root, t);
        current.reset(screen);
        // Recorded at the same t as the frame just painted; another time would leave pixels of
        // moved flakes behind in the next frame.
        current.addTree(*root, t, flip);
        std::swap(previous, current);
        benchmark::ClobberMemory();
        t += 1.0 / 60.0;
    }
}
BENCHMARK(BM_FrameClearingCoverage)->Unit(benchmark::kMillisecond);

void BM_FrameClearingWhileDrawing(benchmark::State& state)
{
    LayerPtr root = snowTree();
    QImage frame(screen, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    LayerCoverage previous;
    previous.reset(screen);
    LayerCoverage current;
    const QTransform flip = LayerPainter::flip(screen.height());
    double t = lifetime;
    int particles = 0;
    for (auto _ : state) {
        current.reset(screen);
        // Here the coverage comes before the painting, because the painter is handed the particle
        // rectangles taken from it.
        current.addTree(*root, t, flip, true);
        {
            // The block ends the painter first and then the pending clear, both before the swap
            // below changes what previous holds.
            DeferredClear pending(frame, previous.deviceRects(1.0));
            QPainter painter(&frame);
            particles = LayerPainter::paint(painter, *root, QSizeF(screen), t, current.particleRects(), &pending)
                            .particlesDrawn;
        }
        std::swap(previous, current);
        benchmark::ClobberMemory();
        t += 1.0 / 60.0;
    }
    state.counters["particles"] = particles;
}
BENCHMARK(BM_FrameClearingWhileDrawing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
