#pragma once

#include <QImage>
#include <QRect>

// What the painter hands every layer while drawing one frame.
struct LayerPaintContext
{
    double mediaTime = 0.0;
    // When the painter draws into a plain 32-bit image and everything clipped
    // so far is a device-aligned rectangle, small pictures may be blitted
    // straight into `directTarget` within `directClip` (device pixels), only
    // under source-over. Null otherwise.
    QImage* directTarget = nullptr;
    QRect directClip;
    // Counters for the frame (tests and benchmarks read them).
    int layersDrawn = 0;
    int particlesDrawn = 0;
    int directBlits = 0;
};
