#pragma once

#include "core/EffectID.h"

#include <QSizeF>

// The parameters a snow or rain field is built from. A field is rebuilt only
// when a new configuration differs from the one it was built from (every
// number compared exactly).
struct FieldConfiguration
{
    EffectID effect = EffectID::snow;
    QSizeF size;             // the container's bounds, points
    double intensity = 0.6;  // already clamped to 0.05 ... 1
    double drift = 0.0;      // points per second; positive moves right
    double motion = 1.0;     // 1, or 0.45 with reduced motion

    friend bool operator==(const FieldConfiguration& a, const FieldConfiguration& b)
    {
        return a.effect == b.effect && a.size.width() == b.size.width() && a.size.height() == b.size.height()
            && a.intensity == b.intensity && a.drift == b.drift && a.motion == b.motion;
    }
};
