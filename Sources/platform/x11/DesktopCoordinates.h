#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <vector>

class QScreen;

// The model measures in points with y growing upwards from the bottom of the
// desktop; Qt and X11 measure with y growing downwards from the top-left
// (Qt in logical pixels, X11 in device pixels). These are the only places
// where one becomes the other: window placement, inputs (pointer, window
// bounds, screens) and the root transform of a window's painting.
//
// The flip uses the bottom edge of the whole virtual desktop, so every screen
// of a multi-screen desktop converts with the same rule.
//
// Logical and device pixels differ by each screen's own scale, and Qt keeps
// every screen's top-left where the X server has it: a screen at scale 2
// whose monitor starts at x = 800 covers logical x 800 to 800 + width / 2.
// A point converts with the scale of the screen holding it (the nearest one
// when none does), so two screens at scale 2 leave a gap in logical
// coordinates where the first one ends, and screens of mixed scales line up
// as Qt places windows on them.
class DesktopCoordinates
{
public:
    // One screen's place in both systems.
    struct ScreenScale
    {
        ScreenScale(const QRect& logicalArea = {}, double scale = 1.0, const QRect& deviceArea = {})
            : logical(logicalArea)
            , ratio(scale)
            , device(deviceArea)
        {
        }

        QRect logical;
        double ratio = 1.0;
        // Its area in device pixels where known (the server's monitor);
        // when empty, worked out from the logical area and the ratio, which
        // at a fractional scale can be a pixel off (Qt rounds the logical
        // size of a monitor 1000 pixels wide at 1.5 to 667).
        QRect device;

        QRect native() const;
    };

    // The y (Qt, logical) of the virtual desktop's bottom edge; 0 without screens.
    static double desktopBottom();

    static QRectF toQt(const QRectF& yUp) { return toQt(yUp, desktopBottom()); }
    static QRectF fromQt(const QRectF& qt) { return fromQt(qt, desktopBottom()); }
    static QPointF toQt(const QPointF& yUp) { return toQt(yUp, desktopBottom()); }
    static QPointF fromQt(const QPointF& qt) { return fromQt(qt, desktopBottom()); }

    // X11 device pixels (root coordinates) to y-up points.
    static QPointF fromNative(const QPoint& pixels);
    static QRectF fromNative(const QRectF& pixels);
    // y-up points to X11 device pixels, rounded outwards for rectangles.
    static QRect toNative(const QRectF& yUp);
    // The largest scale of any screen: the resolution to draw pictures at
    // that may show on any of them.
    static double devicePixelRatio();

    // The current screens, in Qt's order.
    static std::vector<ScreenScale> screenScales();
    // A screen's area in X11 device pixels.
    static QRect nativeGeometry(const QScreen* screen);

    // Qt logical pixels and X11 device pixels, both y down, with the scale of
    // the screen holding the point (a rectangle: its centre). Without
    // screens nothing is scaled.
    static QPointF nativeToQt(const QPointF& native, const std::vector<ScreenScale>& screens);
    static QPointF qtToNative(const QPointF& qt, const std::vector<ScreenScale>& screens);
    static QRectF nativeToQt(const QRectF& native, const std::vector<ScreenScale>& screens);
    static QRectF qtToNative(const QRectF& qt, const std::vector<ScreenScale>& screens);
    static QPointF nativeToQt(const QPointF& native) { return nativeToQt(native, screenScales()); }
    static QRectF nativeToQt(const QRectF& native) { return nativeToQt(native, screenScales()); }
    // Rounded outwards.
    static QRect qtToNative(const QRect& qt);
    // Where a window of Qt's geometry `qt` stands in device pixels: as Qt
    // places it, but with every edge less than one logical pixel from an
    // edge of the screen holding it on that edge. Whole logical pixels are
    // not whole device pixels at a fractional scale, so a window as large as
    // its screen would otherwise end a pixel short of the screen's edge or
    // a pixel past it.
    static QRect windowToNative(const QRect& qt, const std::vector<ScreenScale>& screens);

    static QRectF toQt(const QRectF& yUp, double bottom);
    static QRectF fromQt(const QRectF& qt, double bottom);
    static QPointF toQt(const QPointF& yUp, double bottom) { return {yUp.x(), bottom - yUp.y()}; }
    static QPointF fromQt(const QPointF& qt, double bottom) { return {qt.x(), bottom - qt.y()}; }
};
