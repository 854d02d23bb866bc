#pragma once

#include "platform/layers/KeyframeAnimation.h"

#include <QPointF>

// How the plough moves over one pass: a hop in an arc from where it is to
// the start of the stretch, then a drive at an even pace to its end.
class PloughDrive
{
public:
    // Seconds to drive a stretch `dx` points long (either way).
    static double driveSeconds(double dx);
    // Seconds to hop from `from` to `to`.
    static double hopSeconds(QPointF from, QPointF to);
    // The "position" animation of the hop and the drive.
    static KeyframeAnimation animation(QPointF from, QPointF start, QPointF end, double hop, double drive);
};
