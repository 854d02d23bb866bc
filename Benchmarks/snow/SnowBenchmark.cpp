// The snow world's frame step with settled snow on a few windows, against a
// desktop held in memory (offscreen, so painting is not measured here; see
// snow-cpu.sh for the whole process on the test display).
#include "Tarvo/Snow/WindowSnowController.h"
#include "Tarvo/Snow/WindowSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowView.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

class StillDesktop final : public WindowSnowPlatform
{
public:
    double time = 100;
    Pointer pointerState{Point{1500, 900}, false, false};
    std::vector<WindowSnowGeometry::Surface> list;

    std::vector<Screen> screens() const override { return {{Rect(0, 0, 1920, 1080), 60}}; }
    double now() const override { return time; }
    Pointer pointer() const override { return pointerState; }
    std::vector<WindowSnowGeometry::Surface> windows(uint32_t) override { return list; }
    std::optional<Rect> dockFrame(const std::vector<Rect>&) override { return std::nullopt; }
};

struct Settled
{
    StillDesktop* desktop = nullptr;
    std::unique_ptr<WindowSnowController> controller;

    explicit Settled(int windows)
    {
        auto owned = std::make_unique<StillDesktop>();
        desktop = owned.get();
        for (int i = 0; i < windows; ++i) {
            WindowSnowGeometry::Surface s;
            s.id = uint32_t(100 + i);
            s.frame = Rect(60 + 250 * i, 120 + 90 * (i % 3), 520, 380);
            s.acceptsSnow = true;
            s.ownerPID = 2000 + i;
            desktop->list.push_back(s);
        }
        controller = std::make_unique<WindowSnowController>(std::move(owned));
        controller->update(true, false, EffectID::snow, 1, false);
        // Two minutes of snow: every cap and the ground are full.
        for (int frame = 0; frame < 60 * 120; ++frame)
            step();
    }

    void step()
    {
        desktop->time += 1.0 / 60.0;
        controller->sample();
    }
};

// One display frame with nothing moving, averaged over the 0.12 s cycle
// (one accumulating tick every 8 frames).
void BM_SettledFrame(benchmark::State& state)
{
    Settled snow(int(state.range(0)));
    for (auto _ : state)
        snow.step();
    state.SetLabel(std::to_string(state.range(0)) + " windows");
}
BENCHMARK(BM_SettledFrame)->Arg(1)->Arg(6);

// One display frame with the pointer sweeping along a window's snow.
void BM_BrushingFrame(benchmark::State& state)
{
    Settled snow(6);
    const Rect top = snow.desktop->list.front().frame;
    double x = top.minX() + 30;
    for (auto _ : state) {
        x += 9;
        if (x > top.maxX() - 30)
            x = top.minX() + 30;
        snow.desktop->pointerState.location = Point{x, top.maxY() + 4};
        snow.step();
    }
}
BENCHMARK(BM_BrushingFrame);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
