#pragma once

#include <QRectF>

// One screen as the visitors see it, in global y-up points: its full frame
// and the part of it left free by panels and docks, and its device pixels per
// point (a visitor's frames are cut for the screen it shows on).
struct VisitorScreen
{
    QRectF frame;
    QRectF visibleFrame;
    double devicePixelRatio = 1.0;
};
