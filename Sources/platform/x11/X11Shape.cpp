/*
 * Sets, clears and reads a window's bounding or input shape with SHAPE requests, and scales
 * logical regions to the device pixels they use. Setting and clearing flush without waiting for an
 * answer, while reading waits for the server's reply.
 */
#include "platform/x11/X11Shape.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Reply.h"

#include <xcb/shape.h>

#include <cmath>
#include <vector>

namespace {

xcb_shape_kind_t kindOf(X11Shape::Kind kind)
{
    return kind == X11Shape::Kind::Bounding ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
}

} // namespace

void X11Shape::set(X11Display* display, xcb_window_t window, Kind kind, const QRegion& nativeRegion)
{
    if (!display || !display->hasShapeExtension() || window == XCB_WINDOW_NONE)
        return;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(nativeRegion.rectCount()));
    // The casts narrow to the protocol's 16-bit fields: positions must lie within -32768 to 32767
    // and sizes within 65535.
    for (const QRect& rect : nativeRegion)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(display->connection(), XCB_SHAPE_SO_SET, kindOf(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0,
        0, uint32_t(rectangles.size()), rectangles.data());
    display->flush();
}

void X11Shape::reset(X11Display* display, xcb_window_t window, Kind kind)
{
    if (!display || !display->hasShapeExtension() || window == XCB_WINDOW_NONE)
        return;
    // A mask of None removes the shape altogether, whereas an empty rectangle list in set() leaves
    // a shape that contains nothing.
    xcb_shape_mask(display->connection(), XCB_SHAPE_SO_SET, kindOf(kind), window, 0, 0, XCB_PIXMAP_NONE);
    display->flush();
}

QRegion X11Shape::read(X11Display* display, xcb_window_t window, Kind kind)
{
    if (!display || !display->hasShapeExtension())
        return {};
    xcb_connection_t* connection = display->connection();
    // The error is dropped, so a failed request and an empty shape both read as an empty region.
    const X11Reply<xcb_shape_get_rectangles_reply_t> reply{xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, kindOf(kind)), nullptr)};
    if (!reply)
        return {};
    QRegion region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

QRegion X11Shape::toNative(const QRegion& logical, double ratio)
{
    if (ratio == 1.0)
        return logical;
    QRegion native;
    for (const QRect& rect : logical) {
        const int left = int(std::floor(rect.left() * ratio));
        const int top = int(std::floor(rect.top() * ratio));
        // QRect's right() is the last pixel inside, so the far edge is one further. At ratio 1.5,
        // a rectangle with x 1 and width 1 spans 1.5 to 3, giving left 1 and width 2.
        const int right = int(std::ceil((rect.right() + 1) * ratio));
        const int bottom = int(std::ceil((rect.bottom() + 1) * ratio));
        native += QRect(left, top, right - left, bottom - top);
    }
    return native;
}
