/*
 * Passes the model's sound requests unchanged to the one SoundEngine it owns, built with the
 * caller's clock and SoundEffectPlayer::create for making players.
 */
#include "Tarvo/App/SoundEngineDriver.h"

#include "Tarvo/Sound/SoundEffectPlayer.h"
#include "Tarvo/Sound/SoundEngine.h"

SoundEngineDriver::SoundEngineDriver(Clock& clock)
    : m_engine(std::make_unique<SoundEngine>(clock, &SoundEffectPlayer::create))
{
}

// Defined here, where SoundEngine is complete: unique_ptr cannot delete the type the header only
// forward-declares.
SoundEngineDriver::~SoundEngineDriver() = default;

void SoundEngineDriver::setEnabled(bool enabled) { m_engine->setEnabled(enabled); }
void SoundEngineDriver::setVolume(double volume) { m_engine->setVolume(volume); }
void SoundEngineDriver::update(SceneID scene, SceneVariant variant, EffectID effect) { m_engine->update(scene, variant, effect); }
void SoundEngineDriver::setPaused(bool paused) { m_engine->setPaused(paused); }
void SoundEngineDriver::stopAll() { m_engine->stopAll(); }
void SoundEngineDriver::playCue(const QString& name) { m_engine->playCue(name); }
