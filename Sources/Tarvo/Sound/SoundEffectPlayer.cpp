#include "Tarvo/Sound/SoundEffectPlayer.h"

#include "Tarvo/Sound/WaveInfo.h"
#include "core/LogCategories.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

std::unique_ptr<SoundPlayer> SoundEffectPlayer::create(const QString& path)
{
    const std::optional<WaveInfo> info = WaveInfo::read(path);
    if (!info) {
        qCWarning(lcSound).noquote() << "Sound not played: not a readable wave file:" << path;
        return nullptr;
    }
    // Without an output QSoundEffect claims to play forever; better to have no
    // player, and look again the next time the sound is wanted. Said once
    // until an output comes back, not at every sound.
    static bool toldNoOutput = false;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (!toldNoOutput)
            qCWarning(lcSound) << "Sound off: there is no audio output";
        toldNoOutput = true;
        return nullptr;
    }
    toldNoOutput = false;
    return std::unique_ptr<SoundPlayer>(new SoundEffectPlayer(path, info->duration()));
}

SoundEffectPlayer::SoundEffectPlayer(const QString& path, double duration)
    : m_effect(new QSoundEffect(this))
    , m_duration(duration)
{
    connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect->status() != QSoundEffect::Error || m_failed)
            return;
        qCWarning(lcSound).noquote() << "Sound failed to load:" << m_effect->source().toLocalFile();
        m_failed = true;
        m_playing = false;
        if (m_onFailure)
            m_onFailure();
    });
    // A play asked for while the file was still loading starts once it has
    // loaded, even after a stop came in between: hold the effect to what was
    // last asked.
    connect(m_effect, &QSoundEffect::playingChanged, this, [this] {
        if (m_effect->isPlaying() && !m_playing)
            m_effect->stop();
    });
    m_effect->setSource(QUrl::fromLocalFile(path));
}

SoundEffectPlayer::~SoundEffectPlayer()
{
    m_effect->stop();
}

void SoundEffectPlayer::setLooping(bool looping)
{
    m_effect->setLoopCount(looping ? QSoundEffect::Infinite : 1);
}

void SoundEffectPlayer::setVolume(float volume)
{
    m_effect->setVolume(volume);
}

void SoundEffectPlayer::play()
{
    if (m_failed)
        return;
    m_playing = true;
    m_effect->play();
}

void SoundEffectPlayer::pause()
{
    // QSoundEffect cannot hold its place; stopping frees the stream, and the
    // bed starts again from its head, which a seamless loop does not betray.
    m_playing = false;
    m_effect->stop();
}

void SoundEffectPlayer::stop()
{
    m_playing = false;
    m_effect->stop();
}

void SoundEffectPlayer::setFailureHandler(std::function<void()> handler)
{
    m_onFailure = std::move(handler);
    // A file can fail while it is being set, before anyone listens.
    if (m_failed && m_onFailure)
        m_onFailure();
}
