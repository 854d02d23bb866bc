#pragma once

#include "core/BackgroundMode.h"
#include "core/EffectID.h"
#include "core/SceneID.h"

// Everything the desktop overlay draws from, computed afresh on every apply.
// The defaults are the overlay's first state (nothing shown until an apply).
struct OverlayState
{
    SceneID scene = SceneID::winterCabin;
    EffectID effect = EffectID::snow;
    double intensity = 0.6;
    double wind = 2.0; // metres per second
    BackgroundMode backgroundMode = BackgroundMode::scene;
    bool reduceMotion = false;
    bool enabled = false;
    bool desktopOnly = false;
    double nightAmount = 0.0;
    double vignetteSize = 0.52;
    double vignetteOpacity = 0.55;
    double vignetteWarmth = 0.7;

    friend bool operator==(const OverlayState&, const OverlayState&) = default;
};
