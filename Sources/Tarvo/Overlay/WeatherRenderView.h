#pragma once

#include "Tarvo/Overlay/FieldConfiguration.h"
#include "core/Scheduler.h"
#include "Tarvo/Overlay/WeatherEmitters.h"

#include "core/OverlayState.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"

#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QRandomGenerator;

// The content of a screen's weather window: one transparent layer tree over
// the whole screen with, bottom to top, the night shade (a tinted radial
// vignette), the active effect (a snow or rain field, or particle emitters)
// and the storm's lightning flash. It takes everything from the OverlayState
// it is given and decides on each apply whether the effect must be rebuilt;
// all motion is done by the layer engine.
//
// The effect is built lazily: before the first layout the view has no size
// and builds nothing.
class WeatherRenderView
{
public:
    explicit WeatherRenderView(const QSizeF& size, Scheduler& scheduler,
                               QRandomGenerator* random = nullptr);
    ~WeatherRenderView();
    WeatherRenderView(const WeatherRenderView&) = delete;
    WeatherRenderView& operator=(const WeatherRenderView&) = delete;

    // The backing layer, to be placed in a window's tree.
    LayerPtr layer() const { return m_layer; }
    bool isHidden() const { return m_layer->isHidden(); }

    void apply(const OverlayState& state);
    // Keeps the layers at `size` (points) and rebuilds the effect for it.
    void layout(const QSizeF& size);

    // Called once per lightning flash.
    void setOnThunder(std::function<void()> onThunder) { m_onThunder = std::move(onThunder); }

    // While the overlay is paused the storm stays dark and silent: no flash
    // is scheduled, and resuming picks a fresh delay.
    void setLightningPaused(bool paused);
    bool isLightningPaused() const { return m_lightningPaused; }

    // Inspection, for the controller and tests.
    const OverlayState& state() const { return m_state; }
    const LayerPtr& emitterContainer() const { return m_emitterContainer; }
    const LayerPtr& flashLayer() const { return m_flashLayer; }
    const std::shared_ptr<GradientLayer>& nightShade() const { return m_nightShade; }
    const std::vector<LayerPtr>& emitters() const { return m_emitters; }
    EmitterPtr seedEmitter() const { return m_seedEmitter.lock(); }
    std::optional<EffectID> seededEffect() const { return m_seededEffect; }
    const std::optional<FieldConfiguration>& fieldConfiguration() const { return m_fieldConfiguration; }
    bool isFlashScheduled() const { return m_flashTimer.has_value(); }

    // How often a frame of the effect is worth drawing. Particles land on
    // whole pixels, so slow drifters (mist and clouds at a few points per
    // second) show no difference between 60 frames a second and 20, and
    // snow (65 to 105 points a second) moves two or three pixels a frame at
    // 30; a rain or storm streak is about as long as its fall in a frame at
    // 30. Clear weather's dust drifts at most 4 points a second: at 5 frames
    // a second it still steps a pixel at a time.
    static double frameIntervalFor(EffectID effect);

    // The storm's drift for a wind, points per second, and the others'.
    static double driftFor(EffectID effect, double wind);

private:
    void setupLayers();
    void updateNightShade();
    void rebuildEmitters();
    void seedScreen(const EmitterLayer& source, bool petal, double intensity);
    void updateStormTimer();
    void scheduleFlash();
    void cancelFlashTimer();
    void flash();
    void updateSnowSpeed();
    // Runs `task` after `seconds` unless this view is gone by then.
    Scheduler::TimerId later(double seconds, std::function<void()> task);

    Scheduler& m_scheduler;
    QRandomGenerator* m_random;
    std::shared_ptr<char> m_alive;

    std::function<void()> m_onThunder;
    LayerPtr m_layer;
    LayerPtr m_emitterContainer;
    LayerPtr m_flashLayer;
    std::shared_ptr<GradientLayer> m_nightShade;
    std::vector<LayerPtr> m_emitters;
    OverlayState m_state;
    std::optional<Scheduler::TimerId> m_flashTimer;
    std::optional<Scheduler::TimerId> m_flashEnd;
    std::optional<EffectID> m_seededEffect;
    std::weak_ptr<EmitterLayer> m_seedEmitter;
    std::optional<FieldConfiguration> m_fieldConfiguration;
    bool m_lightningPaused = false;
};
