#pragma once

#include "Tarvo/Sound/SoundPlayer.h"
#include "Tarvo/Sound/VolumeRamp.h"
#include "core/EffectID.h"
#include "core/SceneID.h"
#include "core/SceneVariant.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// The ambience: quiet looping beds chosen from the scene, the weather effect
// and the time of day, and short one-shot cues (the focus chime, thunder).
// Every sound is a file found through the resource locator; a missing or
// unplayable file, or no sound server at all, simply means silence.
//
// Beds fade by volume ramps read off the clock; a timer pushes the ramped
// volume to the players only while a ramp runs or a delayed check is due.
// Main thread only.
class SoundEngine final : public QObject
{
    Q_OBJECT

public:
    // Makes the player for a sound file, or gives none when it cannot.
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>(const QString& path)>;

    SoundEngine(Clock& clock, PlayerFactory createPlayer, QObject* parent = nullptr);
    ~SoundEngine() override;

    // Chooses the wanted beds, fades every loaded bed in or out and loads the
    // wanted beds that are not loaded yet.
    void update(SceneID scene, SceneVariant variant, EffectID effect);
    // On: the wanted beds fade in. Off: every bed fades out.
    void setEnabled(bool enabled);
    // The user's volume, clamped to 0...1; playing sounds follow it.
    void setVolume(double volume);
    // Paused, no bed plays and nothing starts one (updates, volume changes and
    // cues included) until resumed; resuming starts the wanted beds again.
    void setPaused(bool paused);
    // Plays a cue once ("cue_chime", "cue_thunder"); cues may overlap.
    void playCue(const QString& name);
    // Stops every bed and cue and forgets them.
    void stopAll();

    // The beds wanted for a scene, variant and effect.
    static QSet<QString> wantedLoops(SceneID scene, SceneVariant variant, EffectID effect);
    // A bed's loudness relative to the user's volume (0.3 for a bed not in the table).
    static double loopLevel(const QString& name);

    double masterVolume() const { return m_masterVolume; }
    bool isEnabled() const { return m_enabled; }
    bool isPaused() const { return m_paused; }
    const QSet<QString>& activeLoops() const { return m_activeLoops; }
    QStringList loadedLoops() const;
    // A loaded bed's volume at this moment, along its ramp.
    std::optional<double> loopVolume(const QString& name) const;
    double targetVolume(const QString& name) const { return loopLevel(name) * m_masterVolume; }
    double cueVolume() const { return m_masterVolume * 0.9; }
    int cuePlayerCount() const { return int(m_cuePlayers.size()); }

    // Brings every ramp to the clock's time and runs the delayed checks that
    // are due. The engine's timer calls it; tests call it after moving a fake clock.
    void tick();

private:
    struct Loop
    {
        std::unique_ptr<SoundPlayer> player;
        VolumeRamp ramp;
        float sentVolume = -1.0f;
    };
    struct Cue
    {
        std::unique_ptr<SoundPlayer> player;
    };
    struct Delayed
    {
        double due;
        std::function<void()> action;
    };

    // A player of the named sound, or null when it is missing or cannot play.
    std::unique_ptr<SoundPlayer> openPlayer(const QString& name);
    void loadLoop(const QString& name);
    void schedulePause(const std::shared_ptr<Loop>& loop, double after);
    void rampLoop(Loop& loop, double target, double duration);
    void startIfIdle(Loop& loop);
    void sendVolume(Loop& loop, double now);
    void runLater(double after, std::function<void()> action);
    void rearm();
    double now() const;

    std::map<QString, std::shared_ptr<Loop>> m_loops;
    double m_masterVolume = 0.55;
    bool m_enabled = true;
    QSet<QString> m_activeLoops;
    std::vector<std::shared_ptr<Cue>> m_cuePlayers;
    bool m_paused = false;

    Clock& m_clock;
    PlayerFactory m_createPlayer;
    std::vector<Delayed> m_delayed;
    QTimer m_timer;
};
