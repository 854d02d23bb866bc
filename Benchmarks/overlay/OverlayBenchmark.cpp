// Frame costs of the weather effects: one screen's weather view at 1920x1080,
// intensity 0.6, painted into a full-HD frame at a steady state (the effect
// has been running a minute). "paint" is the layer tree's drawing alone;
// "clear+paint" also clears the whole frame first, as a window does for the
// part it repaints.
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Overlay/WeatherRenderView.h"

#include "core/Clock.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/MediaClock.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr double Width = 1920.0;
constexpr double Height = 1080.0;

class StepClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    double monotonicSeconds() const override { return seconds; }
    double seconds = 1000.0;
};

StepClock& clock()
{
    static StepClock c;
    return c;
}

// Runs deferred work (the seeding emitter's stop and removal, the storm's
// next flash) when the step clock passes its time.
class StepScheduler final : public Scheduler
{
public:
    using Scheduler::after;
    double now() const override { return clock().seconds; }
    TimerId after(double seconds, QObject*, std::function<void()> task) override
    {
        m_tasks[++m_next] = {clock().seconds + seconds, 0.0, std::move(task)};
        return m_next;
    }
    TimerId every(double seconds, QObject*, std::function<void()> task) override
    {
        m_tasks[++m_next] = {clock().seconds + seconds, seconds, std::move(task)};
        return m_next;
    }
    void cancel(TimerId id) override { m_tasks.erase(id); }
    void runDue()
    {
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if (it->second.due > clock().seconds) {
                ++it;
                continue;
            }
            std::function<void()> task = it->second.task;
            if (it->second.interval > 0.0) {
                it->second.due += it->second.interval;
                ++it;
            } else {
                it = m_tasks.erase(it);
            }
            task();
        }
    }

private:
    struct Task
    {
        double due;
        double interval;
        std::function<void()> task;
    };
    TimerId m_next = 0;
    std::map<TimerId, Task> m_tasks;
};

void paintEffect(benchmark::State& state, EffectID effect, bool clear, double night)
{
    MediaClock::setClock(&clock());
    StepScheduler scheduler;
    QRandomGenerator random(42);
    WeatherRenderView view(QSizeF(Width, Height), scheduler, &random);
    OverlayState overlay;
    overlay.enabled = true;
    overlay.effect = effect;
    overlay.intensity = 0.6;
    overlay.wind = 3.0;
    overlay.nightAmount = night;
    view.apply(overlay);
    view.layout(QSizeF(Width, Height));
    QImage frame(int(Width), int(Height), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        // The tree starts its clocks at first sight; then a minute passes.
        QPainter painter(&frame);
        LayerPainter::paint(painter, *view.layer(), QSizeF(Width, Height), clock().seconds);
    }
    for (int second = 0; second < 60; ++second) {
        clock().seconds += 1.0;
        scheduler.runDue();
    }
    int particles = 0;
    for (auto _ : state) {
        clock().seconds += 1.0 / 60.0;
        if (clear)
            frame.fill(Qt::transparent);
        QPainter painter(&frame);
        const LayerPaintContext context =
            LayerPainter::paint(painter, *view.layer(), QSizeF(Width, Height), clock().seconds);
        particles = context.particlesDrawn;
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["particles"] = particles;
    MediaClock::setClock(nullptr);
}

void registerAll()
{
    for (EffectID effect : EffectID::allCases()) {
        const std::string name = effect.rawValue().toStdString();
        benchmark::RegisterBenchmark(("paint/" + name).c_str(), [effect](benchmark::State& s) {
            paintEffect(s, effect, false, 0.0);
        })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("clear+paint/" + name).c_str(), [effect](benchmark::State& s) {
            paintEffect(s, effect, true, 0.0);
        })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("paint/snow+night-vignette", [](benchmark::State& s) {
        paintEffect(s, EffectID::snow, false, 1.0);
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// A scene picture fitted to the screen, drawn once per frame (only while it
// cross-fades, or under the weather without a compositor).
void paintScene(benchmark::State& state)
{
    QImage picture(2560, 1600, QImage::Format_RGB32);
    picture.fill(QColor(40, 60, 90));
    const QImage fitted = SceneLibrary::fitted(picture, QSize(int(Width), int(Height)));
    Layer layer;
    layer.setFrame(QRectF(0, 0, Width, Height));
    layer.setContentsGravity(Layer::ContentsGravity::ResizeAspectFill);
    layer.setContentsScale(2.0);
    layer.setContents(fitted);
    QImage frame(int(Width), int(Height), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        LayerPainter::paint(painter, layer, QSizeF(Width, Height), 0.0);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintScene)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
