#pragma once

#include <QImage>

#include <unordered_map>

// Layer pictures ready-made at the pixel size and turn they are drawn at, so
// the many small picture layers of a field (flakes, drops) are plain blits.
// Shared by all trees; bounded, dropped whole when full, and those not drawn
// for a while are given back (an effect that was left keeps nothing).
class ContentsSprites
{
public:
    // `source` scaled to w × h device pixels, turned by `angle` radians
    // counter-clockwise as seen on screen (stepped to 2°); the result is
    // centred on the centre of what it shows. Null for sizes not worth it,
    // and for a large picture already at that size and upright.
    static const QImage& sprite(const QImage& source, int w, int h, double angle);

    static void clear();

    // Called between frames with the media clock: every `unusedFor` seconds
    // the pictures not drawn since the last such pass are dropped and the
    // freed heap pages handed back to the system.
    static void age(double now, double unusedFor = 10.0);
    static size_t count();
};
