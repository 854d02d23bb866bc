#pragma once

#include <QImage>
#include <QRect>

#include <vector>

class DeferredClear;

// What the painter hands every layer while drawing one frame.
struct LayerPaintContext
{
    // A tree whose layers hold still under moving particles may be drawn
    // in two passes: once everything but the emitters (kept as a picture),
    // then, frame by frame, the emitters' particles alone over it.
    enum class Pass { All, Still, Particles };
    Pass pass = Pass::All;
    double mediaTime = 0.0;
    // When the painter draws into a plain 32-bit image and everything clipped
    // so far is a device-aligned rectangle, small pictures may be blitted
    // straight into `directTarget` within `directClip` (device pixels), only
    // under source-over. Null otherwise.
    QImage* directTarget = nullptr;
    QRect directClip;
    // When set, emitter layers and the particles of particle groups append
    // the device-pixel rectangle of every particle they draw (a window that
    // clears only what its last frame drew then need not work the particles
    // out a second time). Other layers append nothing.
    std::vector<QRect>* particleRects = nullptr;
    // When set too, one number for every rectangle appended there, telling
    // what was drawn in it (see SpriteBlitter::look): the same number at the
    // same rectangle in two frames means the same pixels. 0 when the drawing
    // cannot tell.
    std::vector<quint64>* particleLooks = nullptr;
    void recordParticle(const QRect& rect, quint64 look = 0)
    {
        if (!particleRects)
            return;
        particleRects->push_back(rect);
        if (particleLooks)
            particleLooks->push_back(look);
    }
    // When set, parts of the target still to be cleared to transparent: a
    // layer calls clearAll() before drawing, or, blitting particles top
    // down, clearThrough() the lowest row of each before it (see
    // DeferredClear). The painter clears the rest once the tree is drawn.
    DeferredClear* pendingClear = nullptr;
    // While the sublayers of a particle group are drawn.
    bool inParticleGroup = false;
    // Counters for the frame (tests and benchmarks read them).
    int layersDrawn = 0;
    int particlesDrawn = 0;
    int directBlits = 0;
};
