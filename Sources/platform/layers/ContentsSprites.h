#pragma once

#include <QImage>

#include <unordered_map>

// Layer pictures ready-made at the pixel size and turn they are drawn at, so
// the many small picture layers of a field (flakes, drops) are plain blits.
// Shared by all trees; bounded, dropped whole when full.
class ContentsSprites
{
public:
    // `source` scaled to w × h device pixels, turned by `angle` radians
    // counter-clockwise as seen on screen (stepped to 2°); the result is
    // centred on the centre of what it shows. Null for sizes not worth it,
    // and for a large picture already at that size and upright.
    static const QImage& sprite(const QImage& source, int w, int h, double angle);

    static void clear();
};
