// What the toys' pictures cost: each is rendered once per process, on the
// main thread, when the first screen's toys are made.
#include "Tarvo/Toys/WinterToyArt.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// The arguments are those of the first bake in allArtOnce, so this figure can be read as the
// tree's share of that total. The same goes for the plough and the sled below; a change to a size
// or a view has to be made in both places.
void bakeTree(benchmark::State& state)
{
    // Nothing is prepared outside the loop, so the whole bake call is timed. DoNotOptimize keeps
    // the compiler from dropping a picture that is not used.
    for (auto _ : state)
        benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(54, 74), 37, {0, 35.8f, 0}, {0.15f, 0.15f, 1},
                                                    WinterToyArt::makeTree));
}
BENCHMARK(bakeTree)->Unit(benchmark::kMillisecond);

// The second argument is half the picture's height here, 15.5 for 31, as it is for the tree (37
// for 74) and the sled (23 for 46).
void bakePlough(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(57, 31), 15.5, {-1.2f, 15.35f, 0},
                                                    WinterToyArt::sideView(), WinterToyArt::makePlough));
}
BENCHMARK(bakePlough)->Unit(benchmark::kMillisecond);

void bakeSled(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WinterToyArt::bake(QSizeF(86, 46), 23, {0, 23, 0}, WinterToyArt::sideView(), WinterToyArt::makeSled));
}
BENCHMARK(bakeSled)->Unit(benchmark::kMillisecond);

// One trim of the four: the same picture as key 1 in allArtOnce, 19 + 16 = 35 wide and with both
// flags true.
void bakeHeadTrim(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(35, 35), 1.025 * 35 / 19, {}, {0.1f, 0.13f, 1},
                                                    [](SceneNode& root) {
                                                        WinterToyArt::snowballSurface(root, WinterToyArt::depthOnly())
                                                            ->setRenderingOrder(-1);
                                                        WinterToyArt::decorateBall(root, true, true);
                                                    }));
}
BENCHMARK(bakeHeadTrim)->Unit(benchmark::kMillisecond);

// Everything a process renders: three sprites, three balls, four trims.
void allArtOnce(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(54, 74), 37, {0, 35.8f, 0}, {0.15f, 0.15f, 1},
                                                    WinterToyArt::makeTree));
        benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(57, 31), 15.5, {-1.2f, 15.35f, 0},
                                                    WinterToyArt::sideView(), WinterToyArt::makePlough));
        benchmark::DoNotOptimize(
            WinterToyArt::bake(QSizeF(86, 46), 23, {0, 23, 0}, WinterToyArt::sideView(), WinterToyArt::makeSled));
        // The second argument stays 1.025 while the size changes, unlike the sprites, where it
        // follows the height.
        for (double d : {19.0, 25.0, 33.0})
            benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(d, d), 1.025, {}, {0.1f, 0.13f, 1}, [](SceneNode& r) {
                WinterToyArt::snowballSurface(r, WinterToyArt::snow());
            }));
        for (int key = 0; key < 4; ++key) {
            const double d = key < 2 ? 19 : 25;
            // The trim's picture is 16 larger than its ball's, and 1.025 grows by the same ratio t
            // / d, so size over extent stays that of the bare ball: 35 / 1.888 and 19 / 1.025 are
            // both about 18.5.
            const double t = d + 16;
            benchmark::DoNotOptimize(WinterToyArt::bake(QSizeF(t, t), 1.025 * t / d, {}, {0.1f, 0.13f, 1},
                                                        [key](SceneNode& r) {
                                                            WinterToyArt::snowballSurface(r, WinterToyArt::depthOnly())
                                                                ->setRenderingOrder(-1);
                                                            // Keys 0 and 1 pass true first and use 19, keys 2
                                                            // and 3 pass false and use 25; odd keys set the last
                                                            // flag.
                                                            WinterToyArt::decorateBall(r, key < 2, key % 2 == 1);
                                                        }));
        }
    }
}
BENCHMARK(allArtOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. It replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has already taken its own switches out of argc and argv; this takes out the benchmark
    // library's.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
