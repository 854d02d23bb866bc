#pragma once

#include "Tarvo/App/SoundDriver.h"

#include <memory>

class Clock;
class SoundEngine;

// The ambient sound engine as the model drives it.
class SoundEngineDriver final : public SoundDriver
{
public:
    // `clock`: what the fades are timed by.
    explicit SoundEngineDriver(Clock& clock);
    ~SoundEngineDriver() override;

    SoundEngine& engine() { return *m_engine; }

    void setEnabled(bool enabled) override;
    void setVolume(double volume) override;
    void update(SceneID scene, SceneVariant variant, EffectID effect) override;
    void setPaused(bool paused) override;
    void stopAll() override;
    void playCue(const QString& name) override;

private:
    std::unique_ptr<SoundEngine> m_engine;
};
