/*
 * Hands regions to X11Shape as the input kind, and builds such regions from a picture's alpha. The
 * QWindow overload of setRegion() scales to device pixels and passes the result to the xcb
 * overload, which takes its region as it comes. Nothing is remembered between calls.
 */
#include "platform/x11/X11InputShape.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Shape.h"

#include <QWindow>

#include <vector>

bool X11InputShape::available(X11Display* display)
{
    return display && display->hasShapeExtension();
}

void X11InputShape::setRegion(X11Display* display, QWindow* window, const QRegion& region)
{
    if (!window || !available(display))
        return;
    setRegion(display, X11Display::windowId(window), X11Shape::toNative(region, window->devicePixelRatio()));
}

void X11InputShape::setRegion(X11Display* display, xcb_window_t window, const QRegion& nativeRegion)
{
    X11Shape::set(display, window, X11Shape::Kind::Input, nativeRegion);
}

void X11InputShape::reset(X11Display* display, QWindow* window)
{
    if (window)
        X11Shape::reset(display, X11Display::windowId(window), X11Shape::Kind::Input);
}

QRegion X11InputShape::regionFromAlpha(const QImage& image, int minimumAlpha)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Runs of drawn pixels per row; a row with the same runs as the row above
    // extends that band instead of starting a new one, so a shape costs one
    // rectangle per run of each distinct band.
    std::vector<QRect> bands;
    size_t bandStart = 0;
    std::vector<QRect> row;
    for (int y = 0; y < argb.height(); ++y) {
        row.clear();
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int start = -1;
        // x runs one past the last column, where inside is false, so a run touching the right edge
        // is closed too: in a row 4 wide with pixels 2 and 3 drawn, it ends at x = 4 as start 2,
        // width 2.
        for (int x = 0; x <= argb.width(); ++x) {
            const bool inside = x < argb.width() && qAlpha(line[x]) >= minimumAlpha;
            if (inside && start < 0) {
                start = x;
            } else if (!inside && start >= 0) {
                row.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
        const size_t previous = bands.size() - bandStart;
        // After a blank row bandStart equals bands.size(), so previous must be above 0 before
        // bands[bandStart] may be read.
        bool same = previous == row.size() && previous > 0 && bands[bandStart].bottom() == y - 1;
        for (size_t i = 0; same && i < row.size(); ++i)
            same = bands[bandStart + i].left() == row[i].left() && bands[bandStart + i].width() == row[i].width();
        if (same) {
            for (size_t i = 0; i < row.size(); ++i)
                bands[bandStart + i].setBottom(y);
        } else {
            bandStart = bands.size();
            bands.insert(bands.end(), row.begin(), row.end());
        }
    }
    // setRects() needs rectangles sorted by top, then left, without overlap, and of equal top and
    // height within a band. The scan order and the extending of whole bands keep that.
    QRegion region;
    region.setRects(bands.data(), int(bands.size()));
    return region;
}

QRegion X11InputShape::nativeRegion(X11Display* display, xcb_window_t window)
{
    return X11Shape::read(display, window, X11Shape::Kind::Input);
}
