#pragma once

#include "platform/layers/EmitterLayer.h"

#include <QSizeF>

#include <memory>
#include <vector>

using EmitterPtr = std::shared_ptr<EmitterLayer>;

// The particle emitters of mist, clouds, leaves, petals, fireflies and clear
// weather. Every builder takes the container's size (y-up points), the
// clamped intensity i (0.05 ... 1) and the motion factor m (1, or 0.45 with
// reduced motion) and returns a list of exactly one new emitter; none keeps
// any state.
class WeatherEmitters
{
public:
    WeatherEmitters() = delete;

    // Contents scale 2, frame = the container's bounds, a line emitting from
    // its surface, unordered, layer birth rate 1.
    static EmitterPtr makeEmitter(const QSizeF& container);

    static std::vector<EmitterPtr> mistEmitters(const QSizeF& container, double intensity, double motion);
    static std::vector<EmitterPtr> cloudEmitters(const QSizeF& container, double intensity, double motion);
    static std::vector<EmitterPtr> leafEmitters(const QSizeF& container, double intensity, double wind, double motion,
                                                bool petal);
    static std::vector<EmitterPtr> fireflyEmitters(const QSizeF& container, double intensity, double motion);
    static std::vector<EmitterPtr> clearEmitters(const QSizeF& container, double intensity, double motion);

    // The short-lived emitter that fills the whole screen with leaves or
    // petals at once: a copy of `source`'s first cell, scattered over the
    // container. Null when the source has no cells. Stopping it after
    // SeedEmitSeconds and removing it after SeedLifeSeconds is the caller's.
    static EmitterPtr seedEmitter(const EmitterLayer& source, const QSizeF& container, bool petal, double intensity);
    static constexpr double SeedEmitSeconds = 0.12;
    static constexpr double SeedLifeSeconds = 7.0;
};
