#pragma once

#include "Tarvo/Sound/SoundPlayer.h"

#include <QObject>

#include <memory>

class QSoundEffect;

// A player on QSoundEffect: the whole file decoded once into memory and mixed
// by the sound server, which keeps loops gapless. With no sound server it is
// never made, so there is no device to fail on later.
class SoundEffectPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    // No player when the file is not a WAVE file the player can play, or when
    // there is no audio output to play it on.
    static std::unique_ptr<SoundPlayer> create(const QString& path);

    ~SoundEffectPlayer() override;

    void setLooping(bool looping) override;
    void setVolume(float volume) override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    double duration() const override { return m_duration; }
    void setFailureHandler(std::function<void()> handler) override;

private:
    SoundEffectPlayer(const QString& path, double duration);

    QSoundEffect* m_effect;
    double m_duration;
    bool m_playing = false;
    bool m_failed = false;
    std::function<void()> m_onFailure;
};
