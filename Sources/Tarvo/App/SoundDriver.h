#pragma once

#include "core/EffectID.h"
#include "core/SceneID.h"
#include "core/SceneVariant.h"

#include <QString>

// What the application model asks of the ambient sound. The defaults do
// nothing.
class SoundDriver
{
public:
    virtual ~SoundDriver() = default;

    virtual void setEnabled(bool) {}
    virtual void setVolume(double) {}
    virtual void update(SceneID, SceneVariant, EffectID) {}
    virtual void setPaused(bool) {}
    virtual void stopAll() {}
    // A short cue by name ("cue_chime", "cue_thunder").
    virtual void playCue(const QString&) {}
};
