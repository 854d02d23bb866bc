#pragma once

#include <QImage>
#include <QRegion>

#include <xcb/xcb.h>

class QWindow;
class X11Display;

// The input shape of a window: the part of it that takes pointer events.
// Clicks outside it fall through to whatever lies below. An empty region
// makes the whole window click-through; reset() makes all of it take clicks.
//
// Regions are in the window's own coordinates (Qt's, y down, logical pixels)
// and are scaled to device pixels here.
class X11InputShape
{
public:
    // Each asks `display`'s server; without one (off X11), or without the
    // shape extension, nothing is set and nothing is read.
    static bool available(X11Display* display);

    static void setRegion(X11Display* display, QWindow* window, const QRegion& region);
    static void setRegion(X11Display* display, xcb_window_t window, const QRegion& nativeRegion);
    static void reset(X11Display* display, QWindow* window);

    // The region of pixels whose alpha is at least minimumAlpha (0-255), in
    // the image's pixels: for a hit area drawn as a picture.
    static QRegion regionFromAlpha(const QImage& image, int minimumAlpha = 1);

    // What the server holds now, in device pixels (for checks and tests).
    static QRegion nativeRegion(X11Display* display, xcb_window_t window);
};
