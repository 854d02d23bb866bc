#include "Tarvo/Overlay/WeatherRenderView.h"

#include "Tarvo/Overlay/ParticleField.h"

#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr double FlashDuration = 0.62;
constexpr double FlashHideDelay = 0.7;
constexpr double MinFlashDelay = 6.0;
constexpr double MaxFlashDelay = 15.0;

} // namespace

WeatherRenderView::WeatherRenderView(const QSizeF& size, Scheduler& scheduler, QRandomGenerator* random)
    : m_scheduler(scheduler)
    , m_random(random ? random : QRandomGenerator::global())
    , m_alive(std::make_shared<char>(0))
    , m_layer(Layer::create())
    , m_emitterContainer(Layer::create())
    , m_flashLayer(Layer::create())
    , m_nightShade(GradientLayer::create())
{
    m_layer->setFrame(QRectF(QPointF(0, 0), size));
    setupLayers();
}

WeatherRenderView::~WeatherRenderView()
{
    cancelFlashTimer();
    if (m_flashEnd)
        m_scheduler.cancel(*m_flashEnd);
}

void WeatherRenderView::setupLayers()
{
    m_layer->setMasksToBounds(true);
    m_layer->setBackgroundColor(QColor());
    m_emitterContainer->setMasksToBounds(true);
    m_nightShade->setType(GradientLayer::Type::Radial);
    m_nightShade->setStartPoint(QPointF(0.5, 0.5));
    m_nightShade->setEndPoint(QPointF(1, 1));
    m_nightShade->setOpacity(0.0);
    m_layer->addSublayer(m_nightShade);
    m_layer->addSublayer(m_emitterContainer);
    m_flashLayer->setBackgroundColor(Qt::white);
    m_flashLayer->setOpacity(0.0);
    m_flashLayer->setHidden(true);
    m_layer->addSublayer(m_flashLayer);
    // The sublayers get their size at the first layout.
}

double WeatherRenderView::driftFor(EffectID effect, double wind)
{
    switch (effect.value()) {
    case EffectID::snow:
        return std::clamp(4.0 * wind, -48.0, 48.0);
    case EffectID::rain:
        return std::clamp(11.0 * wind + 105.0, -300.0, 300.0);
    case EffectID::storm:
        return std::min(11.0 * std::max(wind, 9.0) + 160.0, 400.0);
    default:
        return 0.0;
    }
}

double WeatherRenderView::frameIntervalFor(EffectID effect)
{
    switch (effect.value()) {
    case EffectID::mist:
    case EffectID::clouds:
        return 1.0 / 20.0;
    case EffectID::clear:
        // The dust drifts 1-4 points a second and is faint: a frame a second
        // moves each mote a step about its own size. A compositor on software
        // GL repaints the box around a frame's changes, here nearly the whole
        // screen, so with nothing else moving this is what clear weather costs.
        return 1.0;
    case EffectID::fireflies:
        // At most about 15 points a second: a pixel a frame, on a soft glow. A
        // compositor on software GL repaints the box around what changed
        // in a window each frame (for the fireflies, most of the lower
        // half of the screen), so each frame counts.
        return 1.0 / 15.0;
    case EffectID::snow:
        return 1.0 / 30.0;
    case EffectID::rain:
    case EffectID::storm:
        // A streak is drawn as the blur of its own fall: at 30 frames a
        // second a drop moves about its own length a frame (rain 21-30
        // points for streaks of 13-29, storm 27-37 for 18-36), so the
        // streaks of one frame join those of the last into an unbroken
        // fall, as they do at 60. Every storm frame under a lightning flash
        // repaints the whole screen: at 30 its 0.62 s fade is still sampled
        // 19 times, each of its peaks within a frame.
        return 1.0 / 30.0;
    default:
        return 1.0 / 60.0;
    }
}

void WeatherRenderView::apply(const OverlayState& state)
{
    const OverlayState previous = m_state;
    m_state = state;
    updateNightShade();
    if (!state.enabled) {
        m_layer->setHidden(true);
        cancelFlashTimer();
        return;
    }
    m_layer->setHidden(false);
    if (!(previous.effect == state.effect)) {
        rebuildEmitters();
        updateStormTimer();
        if (state.effect == EffectID::storm)
            flash();
    } else if (previous.intensity == state.intensity && previous.reduceMotion == state.reduceMotion
               && previous.wind == state.wind && previous.enabled && !m_emitters.empty()) {
        // Nothing the effect is built from changed.
    } else {
        rebuildEmitters();
        updateStormTimer();
    }
    updateSnowSpeed();
}

void WeatherRenderView::layout(const QSizeF& size)
{
    {
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        m_layer->setFrame(QRectF(QPointF(0, 0), size));
        const QRectF bounds = m_layer->bounds();
        m_emitterContainer->setFrame(bounds);
        m_flashLayer->setFrame(bounds);
        m_nightShade->setFrame(bounds);
    }
    rebuildEmitters();
}

void WeatherRenderView::updateNightShade()
{
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    const double k = std::clamp(m_state.vignetteWarmth, 0.0, 1.0);
    QColor shade = QColor::fromRgbF(float(0.075 + 0.38 * k), float(0.16 + 0.06 * k), float(0.41 - 0.31 * k), 1.0f);
    QColor clear = shade;
    clear.setAlphaF(0.0f);
    m_nightShade->setColors({clear, shade});
    m_nightShade->setLocations({0.8 - 0.78 * std::clamp(m_state.vignetteSize, 0.0, 1.0), 1.0});
    m_nightShade->setOpacity(double(float(std::clamp(m_state.vignetteOpacity, 0.0, 1.0) * m_state.nightAmount)));
}

void WeatherRenderView::rebuildEmitters()
{
    const QSizeF size = m_emitterContainer->bounds().size();
    if (!m_state.enabled || size.width() <= 1.0 || size.height() <= 1.0)
        return;
    const double m = m_state.reduceMotion ? 0.45 : 1.0;
    const double i = std::clamp(m_state.intensity, 0.05, 1.0);
    const double wind = m_state.wind;
    const EffectID effect = m_state.effect;

    std::vector<LayerPtr> layers;
    auto take = [&layers](const std::vector<EmitterPtr>& emitters) {
        layers.assign(emitters.begin(), emitters.end());
    };
    switch (effect.value()) {
    case EffectID::snow:
    case EffectID::rain:
    case EffectID::storm: {
        const FieldConfiguration configuration{effect, size, i, driftFor(effect, wind), m};
        if (m_fieldConfiguration && *m_fieldConfiguration == configuration)
            return;
        m_fieldConfiguration = configuration;
        layers.push_back(effect == EffectID::snow ? ParticleField::makeSnowfield(configuration, *m_random)
                                                  : ParticleField::makeRainfield(configuration, *m_random));
        break;
    }
    case EffectID::mist:
        take(WeatherEmitters::mistEmitters(size, i, m));
        break;
    case EffectID::leaves:
        take(WeatherEmitters::leafEmitters(size, i, wind, m, false));
        break;
    case EffectID::petals:
        take(WeatherEmitters::leafEmitters(size, i, wind, m, true));
        break;
    case EffectID::fireflies:
        take(WeatherEmitters::fireflyEmitters(size, i, m));
        break;
    case EffectID::clouds:
        take(WeatherEmitters::cloudEmitters(size, i, m));
        break;
    case EffectID::clear:
        take(WeatherEmitters::clearEmitters(size, i, m));
        break;
    }
    if (!(effect == EffectID::snow || effect == EffectID::rain || effect == EffectID::storm))
        m_fieldConfiguration.reset();

    for (const LayerPtr& old : m_emitters)
        old->removeFromSuperlayer();
    m_emitters = std::move(layers);
    for (const LayerPtr& layer : m_emitters)
        m_emitterContainer->addSublayer(layer);

    if (m_seededEffect && *m_seededEffect == effect)
        return;
    if (EmitterPtr seed = m_seedEmitter.lock())
        seed->removeFromSuperlayer();
    m_seedEmitter.reset();
    if ((effect == EffectID::leaves || effect == EffectID::petals) && !m_emitters.empty()) {
        if (auto* first = dynamic_cast<EmitterLayer*>(m_emitters.front().get()))
            seedScreen(*first, effect == EffectID::petals, m * i);
    }
    m_seededEffect = effect;
}

void WeatherRenderView::seedScreen(const EmitterLayer& source, bool petal, double intensity)
{
    EmitterPtr seed = WeatherEmitters::seedEmitter(source, m_emitterContainer->bounds().size(), petal, intensity);
    if (!seed)
        return;
    m_emitterContainer->addSublayer(seed);
    m_seedEmitter = seed;
    std::weak_ptr<EmitterLayer> weak = seed;
    later(WeatherEmitters::SeedEmitSeconds, [weak] {
        if (EmitterPtr emitter = weak.lock())
            emitter->setBirthRate(0.0);
    });
    later(WeatherEmitters::SeedLifeSeconds, [weak] {
        if (EmitterPtr emitter = weak.lock())
            emitter->removeFromSuperlayer();
    });
}

void WeatherRenderView::updateSnowSpeed()
{
    const double wanted = m_state.effect == EffectID::snow ? double(float(1.0 - 0.45 * m_state.nightAmount)) : 1.0;
    // The engine re-bases the container's clock, so every animation beneath
    // goes on from where it is at the new rate, without a jump.
    if (m_emitterContainer->speed() != wanted)
        m_emitterContainer->setSpeed(wanted);
}

void WeatherRenderView::setLightningPaused(bool paused)
{
    if (paused == m_lightningPaused)
        return;
    m_lightningPaused = paused;
    if (paused)
        cancelFlashTimer();
    else if (m_state.enabled)
        updateStormTimer();
}

void WeatherRenderView::updateStormTimer()
{
    cancelFlashTimer();
    if (m_state.effect == EffectID::storm)
        scheduleFlash();
}

void WeatherRenderView::cancelFlashTimer()
{
    if (m_flashTimer)
        m_scheduler.cancel(*m_flashTimer);
    m_flashTimer.reset();
}

void WeatherRenderView::scheduleFlash()
{
    cancelFlashTimer();
    if (!(m_state.effect == EffectID::storm) || m_lightningPaused)
        return;
    const double delay = MinFlashDelay + (MaxFlashDelay - MinFlashDelay) * m_random->generateDouble();
    m_flashTimer = later(delay, [this] {
        m_flashTimer.reset();
        flash();
        scheduleFlash();
    });
}

void WeatherRenderView::flash()
{
    if (m_lightningPaused)
        return;
    m_flashLayer->setHidden(false);
    KeyframeAnimation lightning(QStringLiteral("opacity"));
    lightning.setValues({0.0, 0.34, 0.04, 0.22, 0.0});
    lightning.setKeyTimes({0.0, 0.12, 0.3, 0.45, 1.0});
    lightning.setDuration(FlashDuration);
    m_flashLayer->addAnimation(lightning, QStringLiteral("lightning"));
    m_flashLayer->setOpacity(0.0);
    // A flash that follows closely on another keeps its own full length.
    if (m_flashEnd)
        m_scheduler.cancel(*m_flashEnd);
    m_flashEnd = later(FlashHideDelay, [this] {
        m_flashEnd.reset();
        m_flashLayer->setHidden(true);
    });
    if (m_onThunder)
        m_onThunder();
}

Scheduler::TimerId WeatherRenderView::later(double seconds, std::function<void()> task)
{
    std::weak_ptr<char> alive = m_alive;
    return m_scheduler.after(seconds, [alive, task = std::move(task)] {
        if (alive.lock())
            task();
    });
}
