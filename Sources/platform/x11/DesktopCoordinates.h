#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>

// The model measures in points with y growing upwards from the bottom of the
// desktop; Qt and X11 measure with y growing downwards from the top-left
// (Qt in logical pixels, X11 in device pixels). These are the only places
// where one becomes the other: window placement, inputs (pointer, window
// bounds, screens) and the root transform of a window's painting.
//
// The flip uses the bottom edge of the whole virtual desktop, so every screen
// of a multi-screen desktop converts with the same rule.
class DesktopCoordinates
{
public:
    // The y (Qt, logical) of the virtual desktop's bottom edge; 0 without screens.
    static double desktopBottom();

    static QRectF toQt(const QRectF& yUp) { return toQt(yUp, desktopBottom()); }
    static QRectF fromQt(const QRectF& qt) { return fromQt(qt, desktopBottom()); }
    static QPointF toQt(const QPointF& yUp) { return toQt(yUp, desktopBottom()); }
    static QPointF fromQt(const QPointF& qt) { return fromQt(qt, desktopBottom()); }

    // X11 device pixels (root coordinates) to y-up points.
    static QPointF fromNative(const QPoint& pixels);
    // y-up points to X11 device pixels, rounded outwards for rectangles.
    static QRect toNative(const QRectF& yUp);
    static double devicePixelRatio();

    static QRectF toQt(const QRectF& yUp, double bottom);
    static QRectF fromQt(const QRectF& qt, double bottom);
    static QPointF toQt(const QPointF& yUp, double bottom) { return {yUp.x(), bottom - yUp.y()}; }
    static QPointF fromQt(const QPointF& qt, double bottom) { return {qt.x(), bottom - qt.y()}; }
};
