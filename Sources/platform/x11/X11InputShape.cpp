#include "platform/x11/X11InputShape.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Reply.h"

#include <QWindow>

#include <xcb/shape.h>

#include <cmath>
#include <vector>

bool X11InputShape::available(X11Display* display)
{
    return display && display->hasShapeExtension();
}

void X11InputShape::setRegion(X11Display* display, QWindow* window, const QRegion& region)
{
    if (!window || !available(display))
        return;
    const double ratio = window->devicePixelRatio();
    QRegion native;
    if (ratio == 1.0) {
        native = region;
    } else {
        for (const QRect& rect : region) {
            const int left = int(std::floor(rect.left() * ratio));
            const int top = int(std::floor(rect.top() * ratio));
            const int right = int(std::ceil((rect.right() + 1) * ratio));
            const int bottom = int(std::ceil((rect.bottom() + 1) * ratio));
            native += QRect(left, top, right - left, bottom - top);
        }
    }
    setRegion(display, X11Display::windowId(window), native);
}

void X11InputShape::setRegion(X11Display* display, xcb_window_t window, const QRegion& nativeRegion)
{
    if (!display || !display->hasShapeExtension() || window == XCB_WINDOW_NONE)
        return;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(nativeRegion.rectCount()));
    for (const QRect& rect : nativeRegion)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(display->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
        window, 0, 0, uint32_t(rectangles.size()), rectangles.data());
    display->flush();
}

void X11InputShape::reset(X11Display* display, QWindow* window)
{
    if (!window || !display || !display->hasShapeExtension())
        return;
    xcb_shape_mask(display->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, X11Display::windowId(window), 0, 0,
        XCB_PIXMAP_NONE);
    display->flush();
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
    QRegion region;
    region.setRects(bands.data(), int(bands.size()));
    return region;
}

QRegion X11InputShape::nativeRegion(X11Display* display, xcb_window_t window)
{
    if (!display || !display->hasShapeExtension())
        return {};
    xcb_connection_t* connection = display->connection();
    const X11Reply<xcb_shape_get_rectangles_reply_t> reply{xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr)};
    if (!reply)
        return {};
    QRegion region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}
