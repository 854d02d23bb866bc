#pragma once

#include <QRegion>

#include <xcb/xcb.h>

class X11Display;

// The shapes of a window (the SHAPE extension), in device pixels of the
// window's own coordinates (y down). The bounding shape is the part of the
// window that exists on screen: all a compositor copies and blends of it.
// The input shape is the part that takes pointer events (see X11InputShape).
class X11Shape
{
public:
    enum class Kind
    {
        Bounding,
        Input,
    };

    // Without `display`, or without the shape extension, nothing is set and
    // nothing is read. An empty region leaves none of the window.
    static void set(X11Display* display, xcb_window_t window, Kind kind, const QRegion& nativeRegion);
    // What the server holds now (for checks and tests).
    // Makes the window whole again (no shape of that kind).
    static void reset(X11Display* display, xcb_window_t window, Kind kind);
    static QRegion read(X11Display* display, xcb_window_t window, Kind kind);
    // Logical pixels to device pixels, rounded outwards.
    static QRegion toNative(const QRegion& logical, double ratio);
};
