#pragma once

#include "platform/layers/KeyframeAnimation.h"

#include <QSizeF>

// The sled along the bottom of a screen: its size there, its endless glide
// across (a pause, the crossing, a rest) and where it stands when motion is
// reduced. Widths in points.
class SledGlide
{
public:
    // The picture's size in points at full size.
    static QSizeF pictureSize();
    // Its scale on a screen `width` wide: full size from a certain width on.
    static double scale(double width);
    // The x it starts and ends each crossing at, out of sight.
    static double offsideX();
    // Where it stands when motion is reduced.
    static double parkedX(double width);
    // The glide's "position.x" animation, repeating forever, begun `elapsed`
    // seconds into its cycle at the layer's time `layerTime`.
    static KeyframeAnimation animation(double width, double elapsed, double layerTime);
};
