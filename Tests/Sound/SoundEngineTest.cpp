/*
 * Drives the sound engine with a hand-moved clock and fake players, so fades, pauses and releases
 * can be checked exactly and without audio output. The engine asks the fixture's factory for a
 * player by file path; the factory hands out a fake and keeps a shared record of what happens to
 * it. A test calls the engine, moves the clock with a tick, and reads those records, which outlive
 * the players. The fixture points the resource lookup at a temporary folder of placeholder files,
 * so a test can also take a sound away or put it back.
 */
#include "Tarvo/Sound/SoundEngine.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// These names double as file names: pathOf() adds the folder and suffix, and makePlayer() strips
// them again to find the sound.
const QString wind = QStringLiteral("amb_wind");
const QString fire = QStringLiteral("amb_fire");
const QString rain = QStringLiteral("amb_rain");
const QString lake = QStringLiteral("amb_lake");
const QString night = QStringLiteral("amb_night");
const QString chime = QStringLiteral("cue_chime");
const QString thunder = QStringLiteral("cue_thunder");

// What a fake player went through, kept after the player is gone.
struct FakeState
{
    QString name;
    bool looping = false;
    // Starts outside the range 0 to 1, so a volume that was never set cannot pass for silence.
    float volume = -1.0f;
    bool playing = false;
    int plays = 0;
    int pauses = 0;
    int stops = 0;
    bool alive = true;
    // The handler the engine installed. A test calls it to act out a player that breaks after
    // loading.
    std::function<void()> fail;
};

// Plays nothing and writes each command into the shared record. It does not end by itself: playing
// stays true until pause() or stop(), however far the clock moves.
class FakePlayer final : public SoundPlayer
{
public:
    explicit FakePlayer(std::shared_ptr<FakeState> state)
        : m_state(std::move(state))
    {
    }
    ~FakePlayer() override { m_state->alive = false; }

    void setLooping(bool looping) override { m_state->looping = looping; }
    void setVolume(float volume) override { m_state->volume = volume; }
    void play() override
    {
        m_state->playing = true;
        ++m_state->plays;
    }
    void pause() override
    {
        m_state->playing = false;
        ++m_state->pauses;
    }
    void stop() override
    {
        m_state->playing = false;
        ++m_state->stops;
    }
    bool isPlaying() const override { return m_state->playing; }
    // The cue release times in the tests are worked out from these 2 seconds.
    double duration() const override { return 2.0; }
    void setFailureHandler(std::function<void()> handler) override { m_state->fail = std::move(handler); }

private:
    std::shared_ptr<FakeState> m_state;
};

class SoundEngineTest : public ::testing::Test
{
protected:
    SoundEngineTest()
        : m_engine(m_clock, [this](const QString& path) { return makePlayer(path); })
    {
    }

    void SetUp() override
    {
        // A fatal failure in here keeps the test body from running, so no test works on a
        // half-made folder.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Audio")));
        for (const QString& name : {wind, fire, rain, lake, night, chime, thunder})
            writeFile(name);
        ResourceLocator::setRootForTesting(m_dir.path());
    }

    // The root is set by a static call and would otherwise still name this test's folder after it
    // is deleted.
    void TearDown() override { ResourceLocator::setRootForTesting(QString()); }

    QString pathOf(const QString& name) const { return m_dir.path() + QStringLiteral("/Audio/") + name + QStringLiteral(".wav"); }
    void writeFile(const QString& name)
    {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The fakes never open the file, so any bytes will do; what counts is that it exists.
        file.write("stand-in");
    }
    void removeFile(const QString& name) { ASSERT_TRUE(QFile::remove(pathOf(name))); }

    // The engine's player factory. An attempt is counted before a refusal, so m_attempts includes
    // the refused ones while m_created holds just the players really made.
    std::unique_ptr<SoundPlayer> makePlayer(const QString& path)
    {
        const QString name = QFileInfo(path).completeBaseName();
        ++m_attempts[name];
        // Null is how a factory reports a file that is there but cannot be played.
        if (m_unplayable.contains(name))
            return nullptr;
        auto state = std::make_shared<FakeState>();
        state->name = name;
        m_created.push_back(state);
        return std::make_unique<FakePlayer>(state);
    }

    // The newest player made for a sound.
    FakeState* player(const QString& name) const
    {
        // Searches from the back, because a sound that was reloaded or played twice has several
        // records. Null means none was ever made, so tests assert on the result before using it.
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            if ((*it)->name == name)
                return it->get();
        }
        return nullptr;
    }
    // Counts destroyed players too, which is how a test tells a reload from a player that was
    // kept.
    int created(const QString& name) const
    {
        return int(std::count_if(m_created.begin(), m_created.end(), [&](const auto& s) { return s->name == name; }));
    }
    int playingCount() const
    {
        // A player destroyed without a pause or stop keeps its playing flag, so alive has to be
        // checked as well.
        return int(std::count_if(m_created.begin(), m_created.end(), [](const auto& s) { return s->alive && s->playing; }));
    }

    // Makes one jump and one tick, so the engine sees the end of the interval and no steps
    // between. Zero seconds still ticks.
    void advance(double seconds)
    {
        m_clock.advance(seconds);
        m_engine.tick();
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::vector<std::shared_ptr<FakeState>> m_created;
    QHash<QString, int> m_attempts;
    QSet<QString> m_unplayable;
    // Declared last, so it is destroyed first: the clock and the records its factory writes to are
    // still there.
    SoundEngine m_engine;
};

TEST(SoundEngineBeds, WantedBedsFollowSceneVariantAndEffect)
{
    struct Case
    {
        SceneID scene;
        SceneVariant variant;
        EffectID effect;
        QSet<QString> beds;
    };
    // Rain can come from the scene (rainyCobblestones under a clear sky) or from the effect
    // (toyWorkshop in a storm). Wind is in each row, and night adds its own bed whatever the
    // scene.
    const Case cases[] = {
        {SceneID::winterCabin, SceneVariant::day, EffectID::snow, {wind, fire}},
        {SceneID::stormCabin, SceneVariant::night, EffectID::storm, {wind, rain, night}},
        {SceneID::cabinFireplace, SceneVariant::day, EffectID::snow, {wind, fire, rain}},
        {SceneID::quietBay, SceneVariant::day, EffectID::rain, {wind, lake, rain}},
        {SceneID::koiGarden, SceneVariant::night, EffectID::fireflies, {wind, lake, night}},
        // Every lake scene, every fire scene, every rain scene once.
        {SceneID::auroraLake, SceneVariant::night, EffectID::snow, {wind, lake, night}},
        {SceneID::alpineLake, SceneVariant::day, EffectID::clear, {wind, lake}},
        {SceneID::mistyLake, SceneVariant::day, EffectID::mist, {wind, lake}},
        {SceneID::mapleLake, SceneVariant::day, EffectID::leaves, {wind, lake}},
        {SceneID::pondWindmill, SceneVariant::day, EffectID::storm, {wind, lake, rain}},
        {SceneID::riversideCabin, SceneVariant::day, EffectID::clouds, {wind, fire}},
        {SceneID::christmasHearth, SceneVariant::night, EffectID::snow, {wind, fire, night}},
        {SceneID::rainyCobblestones, SceneVariant::day, EffectID::clear, {wind, rain}},
        {SceneID::raindropWindow, SceneVariant::day, EffectID::snow, {wind, rain}},
        {SceneID::rainyLibrary, SceneVariant::night, EffectID::mist, {wind, rain, night}},
        {SceneID::stormyAttic, SceneVariant::day, EffectID::petals, {wind, rain}},
        // Scenes in no list: only the weather and the night add beds.
        {SceneID::wildflowerMeadow, SceneVariant::day, EffectID::clear, {wind}},
        {SceneID::toyWorkshop, SceneVariant::day, EffectID::storm, {wind, rain}},
        {SceneID::winterVillage, SceneVariant::night, EffectID::rain, {wind, rain, night}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundEngine::wantedLoops(c.scene, c.variant, c.effect), c.beds)
            << c.scene.rawValue().toStdString() << " " << c.variant.rawValue().toStdString() << " "
            << c.effect.rawValue().toStdString();
    }
}

TEST_F(SoundEngineTest, VolumesFollowTheMasterVolumeAndAreClamped)
{
    EXPECT_DOUBLE_EQ(m_engine.masterVolume(), 0.55);
    // A bed's target is its own level times the master volume, 0.34 * 0.55 = 0.187. Cues have one
    // shared level, 0.9 * 0.55 = 0.495.
    EXPECT_NEAR(m_engine.targetVolume(wind), 0.187, 1e-12);
    EXPECT_NEAR(m_engine.cueVolume(), 0.495, 1e-12);
    EXPECT_DOUBLE_EQ(SoundEngine::loopLevel(QStringLiteral("amb_unknown")), 0.3);

    m_engine.setVolume(1.4);
    EXPECT_DOUBLE_EQ(m_engine.masterVolume(), 1.0);
    m_engine.setVolume(-0.2);
    EXPECT_DOUBLE_EQ(m_engine.masterVolume(), 0.0);
    // NaN is neither below 0 nor above 1, so plain range comparisons would let it through.
    m_engine.setVolume(std::nan(""));
    EXPECT_DOUBLE_EQ(m_engine.masterVolume(), 0.0);
}

TEST_F(SoundEngineTest, UpdateLoadsWantedBedsAndRampsThemIn)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(m_engine.activeLoops(), (QSet<QString>{wind, fire}));
    // The list comes sorted by name, not in loading order.
    EXPECT_EQ(m_engine.loadedLoops(), (QStringList{fire, wind}));
    ASSERT_TRUE(player(wind) && player(fire));
    EXPECT_TRUE(player(wind)->looping);
    EXPECT_TRUE(player(wind)->playing);
    // Playback starts at zero volume, before any tick, so the bed does not burst in ahead of its
    // fade.
    EXPECT_FLOAT_EQ(player(wind)->volume, 0.0f);

    advance(0.4); // half of the 0.8 s load fade
    EXPECT_NEAR(player(wind)->volume, 0.5 * 0.187, 1e-6);
    advance(0.4);
    EXPECT_FLOAT_EQ(player(wind)->volume, float(0.34 * 0.55));
    EXPECT_FLOAT_EQ(player(fire)->volume, float(0.30 * 0.55));

    // A volume change ramps over 0.4 s and starts nothing new.
    m_engine.setVolume(1.0);
    advance(0.2);
    // Halfway through a linear ramp from the old target to the new: (0.187 + 0.34) / 2 = 0.2635.
    EXPECT_NEAR(player(wind)->volume, (0.187 + 0.34) / 2, 1e-6);
    advance(0.2);
    EXPECT_FLOAT_EQ(player(wind)->volume, 0.34f);
    EXPECT_EQ(player(wind)->plays, 1);
    EXPECT_EQ(created(wind), 1);
}

TEST_F(SoundEngineTest, UnwantedBedFadesOutAndPausesWhenSilent)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    // Longer than the 0.8 s load fade, so both beds stand at full volume before the scene changes.
    advance(1.0);
    m_engine.update(SceneID::koiGarden, SceneVariant::day, EffectID::snow);
    ASSERT_TRUE(player(lake));
    EXPECT_TRUE(player(lake)->playing);

    advance(0.6);
    // The fade-out takes 1.2 s, so after 0.6 s fire is at half of 0.30 * 0.55 = 0.165.
    EXPECT_NEAR(player(fire)->volume, 0.165 / 2, 1e-6);
    advance(0.6);
    EXPECT_FLOAT_EQ(player(fire)->volume, 0.0f);
    // Silence and pause are separate steps: the fade ends at 1.2 s, and the check that pauses the
    // player has run by 1.5 s.
    EXPECT_TRUE(player(fire)->playing) << "paused before its check";
    advance(0.3);
    EXPECT_FALSE(player(fire)->playing);
    EXPECT_EQ(player(fire)->pauses, 1);
    EXPECT_TRUE(player(wind)->playing);

    // Wanted again: the same player comes back, it is not loaded anew.
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    EXPECT_TRUE(player(fire)->playing);
    EXPECT_EQ(created(fire), 1);
    advance(1.2);
    EXPECT_FLOAT_EQ(player(fire)->volume, float(0.30 * 0.55));
}

TEST_F(SoundEngineTest, BedWantedAgainBeforeTheCheckKeepsPlaying)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    advance(1.0);
    m_engine.update(SceneID::koiGarden, SceneVariant::day, EffectID::snow);
    // Fire is now partway down its 1.2 s fade, with the pause check still to come. That check must
    // look at the state it finds, not at the one it was scheduled for.
    advance(0.5);
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    advance(1.0); // the first check falls due now
    EXPECT_TRUE(player(fire)->playing);
    EXPECT_EQ(player(fire)->pauses, 0);
    EXPECT_GE(*m_engine.loopVolume(fire), 0.01);
}

TEST_F(SoundEngineTest, SwitchingOffFadesOutAndTheNextSwitchOnUsesTheNewVolume)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    advance(1.0);

    m_engine.setEnabled(false);
    advance(0.3);
    // Switching off fades faster than a scene change: 0.6 s in all, so half is left after 0.3 s.
    EXPECT_NEAR(player(wind)->volume, 0.187 / 2, 1e-6);
    advance(0.3);
    EXPECT_FLOAT_EQ(player(wind)->volume, 0.0f);
    EXPECT_TRUE(player(wind)->playing) << "switching off pauses nothing by itself";

    // A volume set while off is remembered as the master volume but must not lift the faded beds.
    m_engine.setVolume(1.0);
    advance(0.5);
    EXPECT_DOUBLE_EQ(m_engine.masterVolume(), 1.0);
    EXPECT_FLOAT_EQ(player(wind)->volume, 0.0f);

    // The next update schedules the pause of the silent beds.
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    advance(1.5);
    EXPECT_EQ(playingCount(), 0);

    m_engine.setPaused(true);
    m_engine.setPaused(false);
    EXPECT_EQ(playingCount(), 0) << "resuming while off starts nothing";

    // Has to start the paused players itself, with no update() in between, and ramp them to the
    // volume set while off.
    m_engine.setEnabled(true);
    EXPECT_TRUE(player(wind)->playing);
    EXPECT_TRUE(player(fire)->playing);
    advance(0.8);
    EXPECT_FLOAT_EQ(player(wind)->volume, 0.34f);
    EXPECT_FLOAT_EQ(player(fire)->volume, 0.30f);
}

// The model keeps applying while the screens sleep (the late-night timer, a
// forecast, a settings change); none of it may bring the sound back.
TEST_F(SoundEngineTest, WhilePausedNothingStartsAPlayer)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    advance(1.0);
    m_engine.setPaused(true);
    EXPECT_TRUE(m_engine.isPaused());
    EXPECT_EQ(playingCount(), 0);

    // An apply: switch on, volume, update; then the storm's thunder.
    m_engine.setEnabled(true);
    m_engine.setVolume(0.8);
    m_engine.update(SceneID::koiGarden, SceneVariant::night, EffectID::snow);
    m_engine.playCue(thunder);
    // Off and on again is a likely way to restart the beds by accident, so it is tried while
    // paused too.
    m_engine.setEnabled(false);
    m_engine.setEnabled(true);
    advance(2.0);
    EXPECT_EQ(playingCount(), 0);
    // The cue is dropped, not saved up: after resuming, the count reaches 1 with the second
    // playCue() alone.
    EXPECT_EQ(created(thunder), 0);
    EXPECT_EQ(m_engine.cuePlayerCount(), 0);
    ASSERT_TRUE(player(lake) && player(night)) << "beds still load while paused";

    m_engine.setPaused(false);
    EXPECT_TRUE(player(wind)->playing);
    EXPECT_TRUE(player(lake)->playing);
    EXPECT_TRUE(player(night)->playing);
    EXPECT_FALSE(player(fire)->playing) << "a bed no longer wanted stays paused";
    // Ramps go on while paused. The 2 s advance took lake to its target, 0.26 * 0.8 = 0.208, so it
    // needs no new fade.
    EXPECT_FLOAT_EQ(player(lake)->volume, float(0.26 * 0.8)) << "resumes at the volume it ramped to";

    m_engine.playCue(thunder);
    EXPECT_EQ(created(thunder), 1);
}

TEST_F(SoundEngineTest, CuesPlayOnceAndAreReleasedAfterTheirSound)
{
    m_engine.playCue(chime);
    ASSERT_TRUE(player(chime));
    EXPECT_FALSE(player(chime)->looping);
    EXPECT_TRUE(player(chime)->playing);
    EXPECT_FLOAT_EQ(player(chime)->volume, 0.495f);

    advance(1.0);
    m_engine.playCue(chime); // overlaps the first
    EXPECT_EQ(m_engine.cuePlayerCount(), 2);

    m_engine.setVolume(0.2);
    // The newest chime follows the volume at once, without a ramp or tick: 0.9 * 0.2 = 0.18.
    EXPECT_FLOAT_EQ(player(chime)->volume, 0.18f);

    advance(1.45); // the first is 2 s long and kept 0.5 s more
    // The clock stands at 2.45 s and the first cue is due at 2.5 s. The second began at 1.0 s, so
    // it goes at 3.5 s, within the last advance.
    EXPECT_EQ(m_engine.cuePlayerCount(), 2);
    advance(0.1);
    EXPECT_EQ(m_engine.cuePlayerCount(), 1);
    advance(1.0);
    EXPECT_EQ(m_engine.cuePlayerCount(), 0);
    EXPECT_EQ(std::count_if(m_created.begin(), m_created.end(), [](const auto& s) { return s->alive; }), 0);
}

TEST_F(SoundEngineTest, CuesAreNotPlayedWhenSilentOrMissing)
{
    m_engine.setVolume(0.0);
    m_engine.playCue(chime);
    m_engine.setVolume(0.5);
    m_engine.setEnabled(false);
    m_engine.playCue(chime);
    m_engine.setEnabled(true);
    m_engine.playCue(QStringLiteral("cue_missing"));
    // Covers the calls at zero volume and while switched off; both must give up before reaching
    // the factory.
    EXPECT_EQ(m_attempts.value(chime), 0) << "no player is even made";
    EXPECT_EQ(m_engine.cuePlayerCount(), 0);

    m_unplayable.insert(chime);
    m_engine.playCue(chime);
    EXPECT_EQ(m_engine.cuePlayerCount(), 0);
}

TEST_F(SoundEngineTest, MissingOrUnplayableBedsAreSkippedAndLookedForAgain)
{
    removeFile(fire);
    m_unplayable.insert(rain);
    m_engine.update(SceneID::cabinFireplace, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(m_engine.loadedLoops(), QStringList{wind});
    // A missing file is noticed before the factory is asked, while an unplayable one costs an
    // attempt with each update.
    EXPECT_EQ(m_attempts.value(fire), 0);
    EXPECT_EQ(m_attempts.value(rain), 1);
    EXPECT_TRUE(player(wind)->playing);

    m_engine.update(SceneID::cabinFireplace, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(m_attempts.value(rain), 2);

    writeFile(fire);
    m_unplayable.clear();
    m_engine.update(SceneID::cabinFireplace, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(m_engine.loadedLoops(), (QStringList{fire, rain, wind}));
    // The repeated updates fill in what is missing and leave the loaded wind player alone.
    EXPECT_EQ(created(wind), 1);
}

TEST_F(SoundEngineTest, BedThatFailsAfterLoadingIsForgottenAndRetried)
{
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    ASSERT_TRUE(player(fire) && player(fire)->fail);
    player(fire)->fail();
    // The tick gives the engine room to drop the player later, rather than from inside that
    // player's own failure handler.
    advance(0.0);
    EXPECT_EQ(m_engine.loadedLoops(), QStringList{wind});
    EXPECT_FALSE(player(fire)->alive);

    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(created(fire), 2);
    EXPECT_TRUE(player(fire)->playing);
}

TEST_F(SoundEngineTest, StopAllStopsAndForgetsEverything)
{
    m_engine.update(SceneID::stormCabin, SceneVariant::night, EffectID::storm);
    // Still sounding when stopAll() comes, as a cue is kept for 2.5 s, so the loop below covers a
    // cue as well as beds.
    m_engine.playCue(thunder);
    advance(0.5);
    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow); // schedules pause checks
    m_engine.stopAll();

    EXPECT_TRUE(m_engine.loadedLoops().isEmpty());
    EXPECT_TRUE(m_engine.activeLoops().isEmpty());
    EXPECT_EQ(m_engine.cuePlayerCount(), 0);
    // The records outlive the players, so this can show that each one was stopped and not merely
    // destroyed.
    for (const auto& state : m_created) {
        EXPECT_GE(state->stops, 1) << state->name.toStdString();
        EXPECT_FALSE(state->alive) << state->name.toStdString();
    }
    advance(3.0); // the forgotten checks find nothing

    m_engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    // A second player proves that the old one was really let go and not brought back.
    EXPECT_EQ(created(wind), 2);
    EXPECT_TRUE(player(wind)->playing);
}

} // namespace
