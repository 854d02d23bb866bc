/*
 * Keeps a set of looping beds in step with scene, effect and time of day, and plays one-shot cues
 * over them. Public calls change the state and give beds a new ramp; tick() then sends the ramped
 * volumes to the players and runs delayed actions such as pausing a faded bed or releasing a
 * finished cue. One single-shot timer serves both, and rearm() sets it from what is pending, so
 * code that starts a ramp or queues an action has to reach rearm() afterwards. Delayed actions and
 * failure handlers hold weak pointers, so they do not keep a bed or cue alive.
 */
#include "Tarvo/Sound/SoundEngine.h"

#include "Tarvo/Sound/SoundEffectPlayer.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "core/Clock.h"
#include "core/LogCategories.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Fade lengths, in seconds.
constexpr double kLoadFade = 0.8;
constexpr double kSwitchOnFade = 0.8;
constexpr double kUpdateFade = 1.2;
constexpr double kVolumeFade = 0.4;
constexpr double kSwitchOffFade = 0.6;

// A bed faded out is paused this long after the update, if it is then silent.
constexpr double kPauseCheckDelay = 1.5;
constexpr double kSilentVolume = 0.01;
// A cue's player is kept this long past the end of its sound.
constexpr double kCueLinger = 0.5;
constexpr double kCueLevel = 0.9;
constexpr double kUnknownLoopLevel = 0.3;

// 25 volume steps a second: smooth to the ear, nothing to the processor.
constexpr int kRampStepMs = 40;
// Clocks are read in doubles; a check due "now" must not wait one more tick.
constexpr double kDueSlack = 1e-6;

std::optional<QString> soundFile(const QString& name)
{
    std::optional<QString> path = ResourceLocator::audio(name);
    if (!path)
        qCWarning(lcSound).noquote() << "Sound not found:" << name;
    return path;
}

} // namespace

SoundEngine::SoundEngine(Clock& clock, PlayerFactory createPlayer, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_createPlayer(std::move(createPlayer))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SoundEngine::tick);
}

SoundEngine::~SoundEngine() = default;

QSet<QString> SoundEngine::wantedLoops(SceneID scene, SceneVariant variant, EffectID effect)
{
    QSet<QString> wanted{QStringLiteral("amb_wind")};
    // Lake and fire exclude each other, with the lake first; rain and night add to either. A storm
    // at night in a lake scene wants wind, lake, rain and night.
    if (scene.hasLakeSound())
        wanted.insert(QStringLiteral("amb_lake"));
    else if (scene.hasFireSound())
        wanted.insert(QStringLiteral("amb_fire"));
    if (effect == EffectID::rain || effect == EffectID::storm || scene.hasRainSound())
        wanted.insert(QStringLiteral("amb_rain"));
    if (variant == SceneVariant::night)
        wanted.insert(QStringLiteral("amb_night"));
    return wanted;
}

double SoundEngine::loopLevel(const QString& name)
{
    static const QHash<QString, double> levels{
        {QStringLiteral("amb_wind"), 0.34}, {QStringLiteral("amb_fire"), 0.30}, {QStringLiteral("amb_rain"), 0.46},
        {QStringLiteral("amb_lake"), 0.26}, {QStringLiteral("amb_night"), 0.18},
    };
    return levels.value(name, kUnknownLoopLevel);
}

QStringList SoundEngine::loadedLoops() const
{
    QStringList names;
    for (const auto& entry : m_loops)
        names.append(entry.first);
    return names;
}

std::optional<double> SoundEngine::loopVolume(const QString& name) const
{
    const auto it = m_loops.find(name);
    if (it == m_loops.end())
        return std::nullopt;
    // Worked out from the clock, so it can be ahead of the volume last sent to the player.
    return it->second->ramp.valueAt(now());
}

void SoundEngine::update(SceneID scene, SceneVariant variant, EffectID effect)
{
    m_activeLoops = wantedLoops(scene, variant, effect);

    for (const auto& [name, loop] : m_loops) {
        if (m_enabled && m_activeLoops.contains(name)) {
            rampLoop(*loop, targetVolume(name), kUpdateFade);
            startIfIdle(*loop);
        } else {
            // The fade takes 1.2 s and the check comes at 1.5 s, so the ramp has landed on 0 by
            // then unless something changed it.
            rampLoop(*loop, 0.0, kUpdateFade);
            schedulePause(loop, kPauseCheckDelay);
        }
    }

    // Gathered after the loop above, so that a bed loaded now gets its own load fade and not the
    // update fade as well. A bed whose file was not found stays out of m_loops and is tried again
    // here at the next update.
    QStringList missing;
    for (const QString& name : std::as_const(m_activeLoops)) {
        if (m_loops.find(name) == m_loops.end())
            missing.append(name);
    }
    // QSet has no defined order; sorting makes the loading order repeatable.
    missing.sort();
    for (const QString& name : std::as_const(missing))
        loadLoop(name);
    rearm();
}

void SoundEngine::setEnabled(bool enabled)
{
    // m_activeLoops is left alone, so switching on brings back the beds chosen by the latest
    // update, even one made while the sound was off.
    m_enabled = enabled;
    for (const auto& [name, loop] : m_loops) {
        if (!enabled) {
            rampLoop(*loop, 0.0, kSwitchOffFade);
        } else if (m_activeLoops.contains(name)) {
            rampLoop(*loop, targetVolume(name), kSwitchOnFade);
            startIfIdle(*loop);
        }
    }
    rearm();
}

void SoundEngine::setVolume(double volume)
{
    // Written so that a NaN ends up as 0 rather than slipping through.
    m_masterVolume = std::max(0.0, std::min(volume, 1.0));
    // While off the volume is just stored; setEnabled(true) picks it up through targetVolume().
    if (!m_enabled)
        return;
    for (const auto& cue : m_cuePlayers)
        cue->player->setVolume(float(cueVolume()));
    // Cues jump to the new volume, beds glide to it: at 0.5 a cue is set to 0.45 at once, while
    // wind heads for 0.34 * 0.5 = 0.17 over 0.4 s.
    for (const auto& [name, loop] : m_loops) {
        if (m_activeLoops.contains(name))
            rampLoop(*loop, targetVolume(name), kVolumeFade);
    }
    rearm();
}

void SoundEngine::setPaused(bool paused)
{
    m_paused = paused;
    if (paused) {
        // Ramps and delayed actions go on by the clock during a pause, so a resumed bed comes back
        // at the level its ramp has reached by then. Cues already sounding play on.
        for (const auto& entry : m_loops)
            entry.second->player->pause();
        return;
    }
    if (!m_enabled)
        return;
    for (const auto& [name, loop] : m_loops) {
        if (m_activeLoops.contains(name))
            startIfIdle(*loop);
    }
}

void SoundEngine::playCue(const QString& name)
{
    // A cue during a pause (thunder from a storm on sleeping screens) is dropped.
    if (!m_enabled || !(m_masterVolume > 0.0) || m_paused)
        return;
    std::unique_ptr<SoundPlayer> player = openPlayer(name);
    if (!player)
        return;

    auto cue = std::make_shared<Cue>();
    cue->player = std::move(player);
    // The player keeps `release` in its failure handler, and the cue owns the player: a shared
    // pointer here would be a cycle that keeps the cue alive.
    const std::weak_ptr<Cue> weak = cue;
    auto release = [this, weak] {
        const std::shared_ptr<Cue> gone = weak.lock();
        if (gone)
            m_cuePlayers.erase(std::remove(m_cuePlayers.begin(), m_cuePlayers.end(), gone), m_cuePlayers.end());
    };
    // The handler can be called from inside the player, or at once from setFailureHandler() before
    // the cue is in the list. Releasing through a zero delay leaves it to tick(), when the player
    // is no longer on the call stack.
    cue->player->setFailureHandler([this, release] {
        runLater(0.0, release);
        rearm();
    });
    cue->player->setLooping(false);
    cue->player->setVolume(float(cueVolume()));
    cue->player->play();
    // Read before the cue is moved into the list, which leaves `cue` null. A sound of 2 s is
    // released 2.5 s after its start.
    const double length = cue->player->duration();
    m_cuePlayers.push_back(std::move(cue));
    runLater(length + kCueLinger, release);
    rearm();
}

void SoundEngine::stopAll()
{
    for (const auto& entry : m_loops)
        entry.second->player->stop();
    m_loops.clear();
    m_activeLoops.clear();
    for (const auto& cue : m_cuePlayers)
        cue->player->stop();
    m_cuePlayers.clear();
    // With no beds and no delayed actions left, rearm() stops the timer. The volume and the
    // enabled and paused flags survive, and the next update loads its beds afresh.
    m_delayed.clear();
    rearm();
}

void SoundEngine::tick()
{
    const double t = now();
    for (const auto& entry : m_loops)
        sendVolume(*entry.second, t);

    // Take the due actions out first: an action may schedule another.
    std::vector<Delayed> due;
    // Both the stable partition and the stable sort below matter: actions run by due time, and
    // those due at the same moment run in the order they were queued.
    auto firstLater = std::stable_partition(m_delayed.begin(), m_delayed.end(),
                                            [t](const Delayed& d) { return d.due <= t + kDueSlack; });
    std::move(m_delayed.begin(), firstLater, std::back_inserter(due));
    m_delayed.erase(m_delayed.begin(), firstLater);
    std::stable_sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (Delayed& d : due)
        d.action();
    // The timer is single-shot, so without this a running ramp would stop after one step.
    rearm();
}

std::unique_ptr<SoundPlayer> SoundEngine::openPlayer(const QString& name)
{
    const std::optional<QString> path = soundFile(name);
    if (!path)
        return nullptr;
    return m_createPlayer(*path);
}

void SoundEngine::loadLoop(const QString& name)
{
    std::unique_ptr<SoundPlayer> player = openPlayer(name);
    if (!player)
        return;

    auto loop = std::make_shared<Loop>();
    loop->player = std::move(player);
    loop->player->setLooping(true);
    // Silent before the first play(), so the bed cannot start with a burst at the player's own
    // default volume. sentVolume records the same value to spare a repeat.
    loop->player->setVolume(0.0f);
    loop->sentVolume = 0.0f;
    const std::weak_ptr<Loop> weak = loop;
    // A bed that cannot play is forgotten, so the next update looks for it again.
    loop->player->setFailureHandler([this, name, weak] {
        // Put off to tick() because erasing the bed here would destroy the player inside its own
        // callback. The comparison spares another bed that has since been loaded under the same
        // name.
        runLater(0.0, [this, name, weak] {
            const auto it = m_loops.find(name);
            if (it != m_loops.end() && it->second == weak.lock())
                m_loops.erase(it);
        });
        rearm();
    });
    m_loops[name] = loop;

    // While the engine is off the bed stays loaded, silent and not started, until setEnabled(true)
    // fades it in.
    if (m_enabled && m_activeLoops.contains(name)) {
        rampLoop(*loop, targetVolume(name), kLoadFade);
        startIfIdle(*loop);
    }
}

void SoundEngine::schedulePause(const std::shared_ptr<Loop>& loop, double after)
{
    const std::weak_ptr<Loop> weak = loop;
    runLater(after, [this, weak] {
        const std::shared_ptr<Loop> faded = weak.lock();
        // The level is looked at when the check runs. If wind is wanted again at 1.3 s with the
        // volume at 0.55, it has climbed to about 0.03 by 1.5 s, above the limit, and plays on.
        if (faded && faded->ramp.valueAt(now()) < kSilentVolume)
            faded->player->pause();
    });
}

void SoundEngine::rampLoop(Loop& loop, double target, double duration)
{
    const double t = now();
    // Starts from the level reached now, so a fade cut short turns without a jump: halfway from
    // 0.2 to 0, the new ramp begins at 0.1.
    loop.ramp = VolumeRamp(loop.ramp.valueAt(t), target, t, duration);
}

void SoundEngine::startIfIdle(Loop& loop)
{
    // Beds are started through here alone, which is what keeps updates from starting one during a
    // pause.
    if (!m_paused && !loop.player->isPlaying())
        loop.player->play();
}

void SoundEngine::sendVolume(Loop& loop, double t)
{
    const float volume = float(loop.ramp.valueAt(t));
    // Compared as floats, the form in which it was sent; comparing with the double would find
    // differences that are mere rounding.
    if (volume != loop.sentVolume) {
        loop.player->setVolume(volume);
        loop.sentVolume = volume;
    }
}

void SoundEngine::runLater(double after, std::function<void()> action)
{
    // Does not touch the timer: the caller must see to rearm(), or the action waits for whatever
    // tick comes next.
    m_delayed.push_back({now() + after, std::move(action)});
}

void SoundEngine::rearm()
{
    const double t = now();
    const bool ramping = std::any_of(m_loops.begin(), m_loops.end(),
                                     [t](const auto& entry) { return entry.second->ramp.isRunningAt(t); });
    if (ramping) {
        // A step already under way is left to run; restarting it at each call would let frequent
        // calls push the tick back again and again. Delayed actions due during a ramp run with its
        // steps, about 40 ms late at most on an idle event loop.
        if (!m_timer.isActive() || m_timer.interval() != kRampStepMs)
            m_timer.start(kRampStepMs);
        return;
    }
    // The last ramp may have ended since the last step; land it exactly.
    for (const auto& entry : m_loops)
        sendVolume(*entry.second, t);
    if (m_delayed.empty()) {
        m_timer.stop();
        return;
    }
    double earliest = m_delayed.front().due;
    for (const Delayed& d : m_delayed)
        earliest = std::min(earliest, d.due);
    // Rounded up so the timer does not aim short of the due time: 12.3 ms becomes 13. An overdue
    // action gives 0, which fires on the next pass of the event loop.
    m_timer.start(std::max(0, int(std::ceil((earliest - t) * 1000.0))));
}

double SoundEngine::now() const
{
    return m_clock.monotonicSeconds();
}
