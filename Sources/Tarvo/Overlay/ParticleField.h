#pragma once

#include "Tarvo/Overlay/FieldConfiguration.h"

#include "platform/layers/Layer.h"

#include <vector>

class QRandomGenerator;

// Snow, rain and storm as a field: one layer per flake or drop, each moved
// by endless linear keyframe animations whose time offsets put every
// particle at its own point of its path from the first frame, so the screen
// is evenly filled at once and every particle keeps its lane. Particles
// travel in an area reaching `Margin` points beyond every edge, so they enter
// and leave out of sight.
//
// The builders keep no state; each call makes a complete new field whose
// root has frame (0, 0, w, h) in y-up points and holds every particle as a
// direct sublayer.
class ParticleField
{
public:
    ParticleField() = delete;

    static constexpr double Margin = 24.0;

    static LayerPtr makeSnowfield(const FieldConfiguration& configuration, QRandomGenerator& random);
    // For effect rain or storm.
    static LayerPtr makeRainfield(const FieldConfiguration& configuration, QRandomGenerator& random);

    // The arithmetic, open to tests.
    static int snowCount(double intensity, double motion);
    static double rainAreaFactor(double width, double height);
    static int rainCount(EffectID effect, double width, double height, double intensity, double motion);
    // Lanes across the extended area: round(sqrt(n * W / H)) within 1 ... n.
    static int columnCount(int particles, double extendedWidth, double extendedHeight);
    // Particles per column: the first (n mod c) columns get one more.
    static std::vector<int> columnSizes(int particles, int columns);
    static double rainSpeedFactor(double motion) { return 0.55 + 0.45 * motion; }
};
