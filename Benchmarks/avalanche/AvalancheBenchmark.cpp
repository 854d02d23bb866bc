// Frame costs of a window avalanche on a busy screen: 40 windows, each a
// blocker and a ledge, and a dock.
#include "Tarvo/Snow/WindowAvalancheGrains.h"

#include "core/RandomSource.h"
#include "core/WindowAvalanche.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double frameTime = 1.0 / 60.0;
const Rect screen(0, 0, 1920, 1080);

class SeededRandom final : public RandomSource
{
public:
    double unit() override { return m_generator.generateDouble(); }

private:
    QRandomGenerator m_generator{7u};
};

struct Desk
{
    std::vector<WindowSnowGeometry::Surface> tracked;
    std::vector<SnowCap> caps;
    WindowAvalanche::Field field;

    Desk()
    {
        caps.push_back(SnowCap{0, {Rect(0, -1, 1920, 10)}, 0.5, 0, 0});
        for (uint32_t i = 0; i < 40; ++i) {
            const Rect frame(40.0 + (i % 8) * 220.0, 80.0 + (i / 8) * 180.0, 420, 300);
            WindowSnowGeometry::Surface s;
            s.id = 100 + i;
            s.frame = frame;
            s.acceptsSnow = true;
            tracked.push_back(s);
            caps.push_back(SnowCap{s.id, {Rect(frame.minX() + 24, frame.maxY() - 2, 372, 7)}, 0.5, frame.minX(),
                                   frame.maxY()});
        }
        field = WindowAvalanche::makeField(caps, tracked, screen, Rect(500, 0, 900, 70), 8);
    }
};

// The physics alone: `count` grains thrown off the front window, one frame.
void BM_GrainStep(benchmark::State& state)
{
    const Desk desk;
    SeededRandom random;
    std::vector<WindowAvalanche::Grain> thrown;
    while (int(thrown.size()) < state.range(0)) {
        for (const auto& launch : WindowAvalanche::launch(desk.caps.back(), {40, 0}, 0, random))
            thrown.push_back(launch.grain);
    }
    thrown.resize(size_t(state.range(0)), thrown.front());
    // Let them fall into the busy part of the screen first.
    WindowAvalanche::step(thrown, desk.field, 0.3, [](size_t) {});

    for (auto _ : state) {
        std::vector<WindowAvalanche::Grain> grains = thrown;
        WindowAvalanche::step(grains, desk.field, frameTime, [](size_t) {});
        benchmark::DoNotOptimize(grains.data());
    }
}
BENCHMARK(BM_GrainStep)->Arg(WindowAvalanche::grainCount)->Arg(4 * WindowAvalanche::grainCount);

// One frame of the view's avalanche: physics, visibility and the layer
// writes of every grain. A new throw starts (untimed) when the last ends.
void BM_AvalancheFrame(benchmark::State& state)
{
    const Desk desk;
    SeededRandom random;
    WindowAvalancheGrains grains(&random);
    const LayerPtr host = Layer::create();
    double now = 0.0;
    auto rethrow = [&] {
        grains.updateField(desk.caps, desk.tracked, screen, Rect(500, 0, 900, 70), 8);
        for (int i = 0; i < state.range(0) / WindowAvalanche::grainCount; ++i)
            grains.start(host.get(), screen, desk.caps, desk.caps.back().id, {40, 0}, {1700, 1000}, now);
    };
    rethrow();
    for (auto _ : state) {
        now += frameTime;
        if (!grains.advance(now)) {
            state.PauseTiming();
            rethrow();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AvalancheFrame)->Arg(WindowAvalanche::grainCount)->Arg(4 * WindowAvalanche::grainCount);

} // namespace

BENCHMARK_MAIN();
