#pragma once

#include <QRectF>

// One screen as the visitors see it, in global y-up points: its full frame
// and the part of it left free by panels and docks.
struct VisitorScreen
{
    QRectF frame;
    QRectF visibleFrame;
};
