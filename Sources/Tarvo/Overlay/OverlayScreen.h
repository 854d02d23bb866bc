#pragma once

#include <QRectF>

class QScreen;

// One screen as the overlay sees it.
struct OverlayScreen
{
    QRectF frame;                    // global y-up points
    double devicePixelRatio = 1.0;
    QScreen* screen = nullptr;       // null for fake screens
};
