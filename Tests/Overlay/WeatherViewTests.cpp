// The weather view: when the effect is (re)built, the storm's lightning on a
// fake clock, the night shade and the slowing of snow at night.
#include "support/FakeScheduler.h"

#include "Tarvo/Overlay/WeatherRenderView.h"

#include "platform/layers/LayerPainter.h"
#include "platform/layers/MediaClock.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Drives a WeatherRenderView by hand on a fake clock: apply passes the wanted state, layout the
// size, and advancing the scheduler moves time for flashes and seeding. Time stands still between
// those calls, so delays and positions can be checked closely. Whether an effect was rebuilt is
// told by comparing layer pointers, with the old layer kept in a variable so that its address
// can't be used again.
const QSizeF screen(1440, 900);

class WeatherViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MediaClock has to read the fake clock before the view and its layers exist, so that
        // their times start on it.
        MediaClock::setClock(&clock);
        view = std::make_unique<WeatherRenderView>(screen, scheduler, &random);
        view->setOnThunder([this] { ++thunder; });
    }
    void TearDown() override
    {
        // The view goes first, as it was given the scheduler, the generator and a callback into
        // this fixture. MediaClock then lets go of the clock before that is destroyed.
        view.reset();
        MediaClock::setClock(nullptr);
    }

    // Leaves the rest at the defaults, which the expected numbers below rely on: intensity 0.6 and
    // wind 2.
    static OverlayState on(EffectID effect)
    {
        OverlayState state;
        state.enabled = true;
        state.effect = effect;
        return state;
    }

    // Applies and lays out, as a new window does.
    void show(const OverlayState& state)
    {
        view->apply(state);
        view->layout(screen);
    }

    LayerPtr effectLayer() const { return view->emitters().empty() ? nullptr : view->emitters().front(); }

    FakeClock clock;
    FakeScheduler scheduler{clock};
    QRandomGenerator random{1};
    std::unique_ptr<WeatherRenderView> view;
    int thunder = 0;
};

TEST_F(WeatherViewTest, NothingIsBuiltBeforeTheFirstLayout)
{
    view->apply(on(EffectID::snow));
    EXPECT_TRUE(view->emitters().empty());
    // A layout only 1 wide doesn't count as a size yet.
    view->layout(QSizeF(1, 900));
    EXPECT_TRUE(view->emitters().empty());
    view->layout(screen);
    ASSERT_EQ(view->emitters().size(), 1u);
    // The field has a sublayer for each flake; 87.6 + 24 = 111.6 is cut to 111, not rounded up.
    EXPECT_EQ(int(effectLayer()->sublayers().size()), 111);   // 146 x 0.6 + 24
    ASSERT_TRUE(view->fieldConfiguration().has_value());
    EXPECT_EQ(view->fieldConfiguration()->drift, 8.0);        // 4 x wind 2
    EXPECT_EQ(view->emitterContainer()->sublayers().size(), 1u);
}

TEST_F(WeatherViewTest, FieldsSurviveEqualConfigurationsEmittersDoNot)
{
    OverlayState snow = on(EffectID::snow);
    snow.intensity = 1.2;
    show(snow);
    const LayerPtr field = effectLayer();
    snow.intensity = 1.3;   // clamps to 1 as before
    view->apply(snow);
    // Fields are compared by their finished configuration, so the flakes on screen stay when the
    // clamped values are equal. Wind 5 changes the drift from 8 to 20, which takes a new field.
    EXPECT_EQ(effectLayer(), field);
    view->layout(screen);   // a layout of the same size
    EXPECT_EQ(effectLayer(), field);
    snow.wind = 5;
    view->apply(snow);
    EXPECT_NE(effectLayer(), field);

    OverlayState mist = on(EffectID::mist);
    mist.intensity = 1.2;
    view->apply(mist);
    EXPECT_FALSE(view->fieldConfiguration().has_value());
    const LayerPtr emitter = effectLayer();
    ASSERT_NE(dynamic_cast<EmitterLayer*>(emitter.get()), nullptr);
    mist.intensity = 1.3;
    view->apply(mist);
    // For an emitter the raw values count: 1.2 and 1.3 differ, and that is enough for a new one.
    EXPECT_NE(effectLayer(), emitter);
    const LayerPtr second = effectLayer();
    mist.wind = 9;   // mist has no use for wind, but is made again all the same
    view->apply(mist);
    EXPECT_NE(effectLayer(), second);
    const LayerPtr third = effectLayer();
    mist.nightAmount = 0.5;
    mist.desktopOnly = true;
    mist.scene = SceneID::mistyLake;
    view->apply(mist);
    // Night, desktop-only and scene are no inputs of the emitter, so changing them must not
    // restart it.
    EXPECT_EQ(effectLayer(), third);
    EXPECT_EQ(view->emitterContainer()->sublayers().size(), 1u);
    EXPECT_EQ(third->superlayer(), view->emitterContainer().get());
}

TEST_F(WeatherViewTest, StormFlashesAtOnceThenEverySixToFifteenSeconds)
{
    show(on(EffectID::snow));
    OverlayState storm = on(EffectID::storm);
    view->apply(storm);
    EXPECT_EQ(thunder, 1);
    EXPECT_FALSE(view->flashLayer()->isHidden());
    EXPECT_NE(view->flashLayer()->animation(QStringLiteral("lightning")), nullptr);
    // The resting opacity stays 0; the light comes from the animation alone, so nothing is left
    // lit when it ends.
    EXPECT_EQ(view->flashLayer()->opacity(), 0.0);
    ASSERT_TRUE(view->isFlashScheduled());
    scheduler.advance(0.7);
    EXPECT_TRUE(view->flashLayer()->isHidden());

    // Each gap between flashes lies within 6 ... 15 s.
    double last = clock.monotonicSeconds() - 0.7;
    // last starts as the time of the first flash, 0.7 s back. Thunder is looked at every 0.05 s,
    // so a flash is noticed up to that much late, hence the slack on both limits.
    for (int flash = 2; flash <= 6; ++flash) {
        while (thunder < flash)
            scheduler.advance(0.05);
        const double gap = clock.monotonicSeconds() - last;
        EXPECT_GE(gap, 6.0 - 0.05);
        EXPECT_LE(gap, 15.0 + 0.05);
        last = clock.monotonicSeconds();
    }
    view->apply(on(EffectID::rain));
    EXPECT_FALSE(view->isFlashScheduled());
    // Four times the longest gap, so a flash left scheduled would be counted.
    scheduler.advance(60);
    EXPECT_EQ(thunder, 6);
}

TEST_F(WeatherViewTest, DisablingHidesAndStopsLightningButKeepsTheLayers)
{
    show(on(EffectID::storm));
    const LayerPtr field = effectLayer();
    OverlayState off = on(EffectID::storm);
    off.enabled = false;
    view->apply(off);
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(view->isFlashScheduled());
    EXPECT_EQ(effectLayer(), field);
    scheduler.advance(60);
    EXPECT_EQ(thunder, 1);

    view->apply(on(EffectID::storm));
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(effectLayer(), field);   // unchanged parameters keep the field
    EXPECT_TRUE(view->isFlashScheduled());
}

TEST_F(WeatherViewTest, PausedLightningStaysDarkAndSilent)
{
    show(on(EffectID::storm));
    EXPECT_EQ(thunder, 1);
    view->setLightningPaused(true);
    EXPECT_FALSE(view->isFlashScheduled());
    scheduler.advance(120);
    EXPECT_EQ(thunder, 1);
    view->setLightningPaused(false);
    ASSERT_TRUE(view->isFlashScheduled());
    // Resuming doesn't flash at once but draws a new delay; advancing by exactly that much must
    // set the flash off.
    const double delay = *scheduler.nextDelay();
    EXPECT_GE(delay, 6.0);
    EXPECT_LE(delay, 15.0);
    scheduler.advance(delay);
    EXPECT_EQ(thunder, 2);
}

TEST_F(WeatherViewTest, SnowFallsSlowerAtNightWithoutAJump)
{
    show(on(EffectID::snow));
    QImage frame(1440, 900, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&frame);   // starts the animations' clocks
        LayerPainter::paint(painter, *view->layer(), screen, clock.monotonicSeconds());
    }
    clock.advance(3.0);
    // A plain reference into the field: it stays valid only because the change to night keeps the
    // layers.
    const Layer& flake = *effectLayer()->sublayers().front();
    const QPointF before = flake.presentation().position;

    OverlayState night = on(EffectID::snow);
    night.nightAmount = 1.0;
    view->apply(night);
    EXPECT_EQ(view->emitterContainer()->speed(), double(0.55f));
    // The clock hasn't moved since before was read, so any difference is a jump. Merely scaling
    // the elapsed time would cause one: 3 s x 0.55 = 1.65 s would throw the flake back along its
    // path.
    EXPECT_NEAR(flake.presentation().position.y(), before.y(), 1e-6);
    EXPECT_NEAR(flake.presentation().position.x(), before.x(), 1e-6);

    night.effect = EffectID::rain;
    view->apply(night);
    // nightAmount is still 1.0, but rain isn't slowed by it.
    EXPECT_EQ(view->emitterContainer()->speed(), 1.0);
}

TEST_F(WeatherViewTest, NightShadeFollowsWarmthSizeAndNightEvenWhileDisabled)
{
    OverlayState state;   // disabled
    state.vignetteWarmth = 0.0;
    state.vignetteSize = 0.0;
    state.vignetteOpacity = 0.55;
    state.nightAmount = 0.5;
    view->apply(state);
    const auto& shade = *view->nightShade();
    EXPECT_EQ(shade.type(), GradientLayer::Type::Radial);
    EXPECT_EQ(shade.startPoint(), QPointF(0.5, 0.5));
    EXPECT_EQ(shade.endPoint(), QPointF(1, 1));
    ASSERT_EQ(shade.colors().size(), 2);
    EXPECT_NEAR(shade.colors()[1].redF(), 0.075, 1e-3);
    EXPECT_NEAR(shade.colors()[1].greenF(), 0.16, 1e-3);
    EXPECT_NEAR(shade.colors()[1].blueF(), 0.41, 1e-3);
    EXPECT_EQ(shade.colors()[0].alpha(), 0);
    // The size sets where the darkening starts: at 0.8 for size 0 and at 0.02 for size 1. Inside
    // that the shade is transparent.
    EXPECT_EQ(shade.locations(), (QList<double>{0.8, 1.0}));
    // 0.55 x 0.5 = 0.275. As night is a factor, nightAmount 0 further down gives 0 whatever
    // vignetteOpacity says.
    EXPECT_EQ(shade.opacity(), double(float(0.55 * 0.5)));

    state.vignetteWarmth = 1.0;
    state.vignetteSize = 1.0;
    state.nightAmount = 0.0;
    view->apply(state);
    EXPECT_NEAR(shade.colors()[1].redF(), 0.455, 1e-3);
    EXPECT_NEAR(shade.colors()[1].greenF(), 0.22, 1e-3);
    EXPECT_NEAR(shade.colors()[1].blueF(), 0.10, 1e-3);
    EXPECT_NEAR(shade.locations()[0], 0.02, 1e-12);
    EXPECT_EQ(shade.opacity(), 0.0);
    // Below the effect, the flash above it.
    const auto& subs = view->layer()->sublayers();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].get(), view->nightShade().get());
    EXPECT_EQ(subs[1], view->emitterContainer());
    EXPECT_EQ(subs[2], view->flashLayer());
}

TEST_F(WeatherViewTest, LeavesAndPetalsSeedTheScreenOncePerSwitch)
{
    OverlayState leaves = on(EffectID::leaves);
    show(leaves);
    const EmitterPtr seed = view->seedEmitter();
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->superlayer(), view->emitterContainer().get());
    // 0.6 x 130 = 78 a second. After 0.12 s the births stop, but the layer stays for the leaves
    // already out.
    EXPECT_DOUBLE_EQ(seed->cells()[0].birthRate, double(0.6f) * 130);
    scheduler.advance(0.12);
    EXPECT_EQ(seed->birthRate(), 0.0);

    leaves.intensity = 0.9;   // a rebuild of the same effect: no second seed
    view->apply(leaves);
    EXPECT_EQ(view->seedEmitter(), seed);
    // These are the rebuilt emitter and the first seed; seeding at each change of intensity would
    // scatter leaves over the screen again.
    EXPECT_EQ(view->emitterContainer()->sublayers().size(), 2u);

    view->apply(on(EffectID::petals));
    EXPECT_EQ(seed->superlayer(), nullptr);
    const EmitterPtr petalSeed = view->seedEmitter();
    ASSERT_NE(petalSeed, nullptr);
    EXPECT_NE(petalSeed, seed);
    EXPECT_EQ(petalSeed->cells()[0].name, QStringLiteral("petal"));
    // Just past the 7 s lifetime of the seed's cells. The layer is gone by then, but seededEffect
    // still remembers the effect.
    scheduler.advance(7.01);
    EXPECT_EQ(petalSeed->superlayer(), nullptr);
    EXPECT_EQ(view->emitterContainer()->sublayers().size(), 1u);
    EXPECT_EQ(view->seededEffect(), EffectID::petals);
}

TEST(WeatherDrift, FollowsTheWindPerEffect)
{
    // Snow takes 4 x wind and is held at -48 where -30 would give -120. Rain and storm drift even
    // without wind, by 105 and 259, and strong wind stops at 300 either way for rain and at 400
    // for storm. Mist has no drift.
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::snow, 2.0), 8.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::snow, -30.0), -48.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::rain, 0.0), 105.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::rain, 40.0), 300.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::rain, -50.0), -300.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::storm, 0.0), 259.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::storm, 30.0), 400.0);
    EXPECT_EQ(WeatherRenderView::driftFor(EffectID::mist, 30.0), 0.0);
}

} // namespace
