#pragma once

#include <QImage>
#include <QRegion>

#include <xcb/xcb.h>

class QWindow;

// The input shape of a window: the part of it that takes pointer events.
// Clicks outside it fall through to whatever lies below. An empty region
// makes the whole window click-through; reset() makes all of it take clicks.
//
// Regions are in the window's own coordinates (Qt's, y down, logical pixels)
// and are scaled to device pixels here.
class X11InputShape
{
public:
    static bool available();

    static void setRegion(QWindow* window, const QRegion& region);
    static void setRegion(xcb_window_t window, const QRegion& nativeRegion);
    static void reset(QWindow* window);

    // The region of pixels whose alpha is at least minimumAlpha (0-255), in
    // the image's pixels: for a hit area drawn as a picture.
    static QRegion regionFromAlpha(const QImage& image, int minimumAlpha = 1);

    // What the server holds now, in device pixels (for checks and tests).
    static QRegion nativeRegion(xcb_window_t window);
};
