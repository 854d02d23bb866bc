#pragma once

#include "platform/layers/KeyframeAnimation.h"

#include <QPointF>

// How a dropped toy comes down to where it rests: a fall that takes longer
// the higher it was let go, then two small bounces.
class ToyLanding
{
public:
    // The "position" animation from where the toy was let go to where it
    // rests; the layer's model position is `to` already.
    static KeyframeAnimation animation(QPointF from, QPointF to);
};
