#include "platform/x11/X11RootPixmap.h"

#include "platform/x11/X11Reply.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

struct X11RootPixmap::Connection
{
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;

    explicit Connection(const QByteArray& display)
    {
        int screenNumber = 0;
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.rem ? it.data : nullptr;
    }
    ~Connection() { xcb_disconnect(c); }

    bool ok() const { return screen && !xcb_connection_has_error(c); }

    xcb_atom_t atom(const char* name) const
    {
        X11Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_pixmap_t rootPixmap(xcb_atom_t property) const
    {
        X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32
            || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        xcb_pixmap_t pixmap = XCB_NONE;
        std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
        return pixmap;
    }

    // The size and depth of a drawable, or none when it has gone.
    std::optional<std::pair<QSize, int>> geometry(xcb_drawable_t drawable) const
    {
        X11Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr));
        if (!reply)
            return std::nullopt;
        return std::make_pair(QSize(reply->width, reply->height), int(reply->depth));
    }

    // The pixels of `area` of a drawable as the server sends them (Z format,
    // 32 bits a pixel), or none when they cannot be read.
    std::optional<QByteArray> pixels(xcb_drawable_t drawable, const QRect& area) const
    {
        X11Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr));
        const int length = reply ? xcb_get_image_data_length(reply.get()) : 0;
        if (!reply || (reply->depth != 24 && reply->depth != 32) || length != area.width() * area.height() * 4)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply.get())), length);
    }

    // What the root's own background holds in `area` (a pixmap tile or a
    // plain pixel, whatever _XROOTPMAP_ID says), whatever windows cover it:
    // a window of the root's size there, with the root's background
    // (ParentRelative), redirected by hand with Composite so that it is
    // painted into a pixmap of its own and never on the screen, is mapped,
    // read and destroyed. None when that cannot be done: without Composite,
    // or when a compositor already redirects the root's windows, which then
    // draws the announced pixmap itself (as picom and xcompmgr do).
    std::optional<QByteArray> background(const QRect& area) const
    {
        const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
        if (!composite || !composite->present)
            return std::nullopt;
        std::free(xcb_composite_query_version_reply(
            c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
        X11Reply<xcb_generic_error_t> refused(xcb_request_check(
            c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(area.x()),
                                         int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0,
                                         XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                         XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values)));
        if (refused)
            return std::nullopt;
        // Checked before the window is mapped: a window another client
        // redirects would be drawn on the screen.
        refused.reset(xcb_request_check(
            c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_MANUAL)));
        std::optional<QByteArray> shown;
        if (!refused) {
            xcb_map_window(c, window);
            shown = pixels(window, QRect(QPoint(0, 0), area.size()));
        }
        xcb_destroy_window(c, window);
        xcb_flush(c);
        return shown;
    }
};

namespace {

// Requests sent checked, each with the name it is reported by.
class CheckedRequests
{
public:
    explicit CheckedRequests(xcb_connection_t* c) : m_c(c) {}
    ~CheckedRequests()
    {
        // Any not looked at: their errors are dropped, not left to the queue.
        for (const auto& [cookie, name] : m_sent)
            std::free(xcb_request_check(m_c, cookie));
    }

    void add(xcb_void_cookie_t cookie, const char* request) { m_sent.emplace_back(cookie, request); }

    // Waits for every request added; the first refusal as "<Error> in
    // <Request>", none when all went through.
    std::optional<QString> firstError()
    {
        std::optional<QString> first;
        for (const auto& [cookie, name] : m_sent) {
            X11Reply<xcb_generic_error_t> error(xcb_request_check(m_c, cookie));
            if (error && !first)
                first = X11RootPixmap::errorName(error->error_code) + QStringLiteral(" in ") + QLatin1String(name);
        }
        m_sent.clear();
        if (!first && xcb_connection_has_error(m_c))
            first = QStringLiteral("the connection to the display broke");
        return first;
    }

private:
    xcb_connection_t* m_c;
    std::vector<std::pair<xcb_void_cookie_t, const char*>> m_sent;
};

} // namespace

X11RootPixmap::X11RootPixmap(const QByteArray& display) : m_x(std::make_unique<Connection>(display)) {}

X11RootPixmap::~X11RootPixmap() = default;

bool X11RootPixmap::ok() const
{
    return m_x->ok();
}

QSize X11RootPixmap::rootSize() const
{
    return ok() ? QSize(m_x->screen->width_in_pixels, m_x->screen->height_in_pixels) : QSize();
}

bool X11RootPixmap::depthSupported() const
{
    return ok() && (m_x->screen->root_depth == 24 || m_x->screen->root_depth == 32);
}

QString X11RootPixmap::errorName(int code)
{
    static const char* const names[] = {
        "Success",    "BadRequest",  "BadValue", "BadWindow", "BadPixmap", "BadAtom",
        "BadCursor",  "BadFont",     "BadMatch", "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",   "BadGC",       "BadIDChoice", "BadName", "BadLength", "BadImplementation",
    };
    if (code >= 0 && code < int(std::size(names)))
        return QLatin1String(names[code]);
    return QStringLiteral("X error %1").arg(code);
}

QImage X11RootPixmap::readArea(const QRect& area) const
{
    if (!ok())
        return {};
    const xcb_pixmap_t pixmap = m_x->rootPixmap(m_x->atom("_XROOTPMAP_ID"));
    const auto geometry = pixmap != XCB_NONE ? m_x->geometry(pixmap) : std::nullopt;
    if (!geometry)
        return {};
    const QRect inside = area.intersected(QRect(QPoint(0, 0), geometry->first)).intersected(QRect(QPoint(0, 0), rootSize()));
    if (inside.isEmpty())
        return {};
    const std::optional<QByteArray> data = m_x->pixels(pixmap, inside);
    if (!data)
        return {};
    // A pixmap still named after the root's background was changed without
    // it (`xsetroot -solid` leaves the last one named) is not what shows.
    if (const std::optional<QByteArray> shown = m_x->background(inside)) {
        const auto* a = reinterpret_cast<const uint32_t*>(data->constData());
        const auto* b = reinterpret_cast<const uint32_t*>(shown->constData());
        for (qsizetype i = 0; i < data->size() / 4; ++i) {
            if ((a[i] ^ b[i]) & 0xffffffu)
                return {};
        }
    }
    QImage image(inside.size(), QImage::Format_RGB32);
    for (int y = 0; y < inside.height(); ++y)
        std::memcpy(image.scanLine(y), data->constData() + qsizetype(y) * inside.width() * 4, size_t(inside.width()) * 4);
    return image;
}

bool X11RootPixmap::paint(const QPoint& at, const QImage& picture, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!ok())
        return fail(QStringLiteral("The X display could not be reached."));
    if (!depthSupported())
        return fail(QStringLiteral("The display's colour depth is not supported."));
    xcb_connection_t* c = m_x->c;
    xcb_screen_t* s = m_x->screen;
    const QSize size = rootSize();
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);

    const xcb_atom_t rootAtom = m_x->atom("_XROOTPMAP_ID");
    const xcb_atom_t setrootAtom = m_x->atom("ESETROOT_PMAP_ID");
    const xcb_pixmap_t old = m_x->rootPixmap(rootAtom);
    const xcb_pixmap_t oldSetroot = m_x->rootPixmap(setrootAtom);
    const auto oldGeometry = old != XCB_NONE ? m_x->geometry(old) : std::nullopt;

    // The new pixmap, whole, before anyone is told of it.
    CheckedRequests drawing(c);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    drawing.add(xcb_create_pixmap_checked(c, s->root_depth, pixmap, s->root, uint16_t(size.width()),
                                          uint16_t(size.height())),
                "CreatePixmap");
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = s->black_pixel;
    drawing.add(xcb_create_gc_checked(c, gc, pixmap, XCB_GC_FOREGROUND, &black), "CreateGC");
    const xcb_rectangle_t all{0, 0, uint16_t(size.width()), uint16_t(size.height())};
    drawing.add(xcb_poly_fill_rectangle_checked(c, pixmap, gc, 1, &all), "PolyFillRectangle");
    // The other screens keep what they show.
    if (oldGeometry && oldGeometry->second == s->root_depth) {
        const QSize common = oldGeometry->first.boundedTo(size);
        drawing.add(xcb_copy_area_checked(c, old, pixmap, gc, 0, 0, 0, 0, uint16_t(common.width()),
                                          uint16_t(common.height())),
                    "CopyArea");
    }
    // The picture, in strips that fit the largest request the server takes.
    const qsizetype maxRequest = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    const int rowsPerStrip = int(qMax<qsizetype>(1, maxRequest / qMax<qsizetype>(1, rowBytes)));
    QByteArray strip;
    for (int y = 0; y < image.height(); y += rowsPerStrip) {
        const int rows = qMin(rowsPerStrip, image.height() - y);
        strip.resize(rowBytes * rows);
        for (int r = 0; r < rows; ++r)
            std::memcpy(strip.data() + r * rowBytes, image.constScanLine(y + r), size_t(rowBytes));
        drawing.add(xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()),
                                          uint16_t(rows), int16_t(at.x()), int16_t(at.y() + y), 0, s->root_depth,
                                          uint32_t(strip.size()), reinterpret_cast<const uint8_t*>(strip.constData())),
                    "PutImage");
    }
    xcb_free_gc(c, gc);
    if (const std::optional<QString> refused = drawing.firstError()) {
        xcb_free_pixmap(c, pixmap);
        xcb_flush(c);
        return fail(QStringLiteral("The X display refused the wallpaper (%1).").arg(*refused));
    }

    CheckedRequests announcing(c);
    announcing.add(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, s->root, rootAtom, XCB_ATOM_PIXMAP, 32, 1,
                                               &pixmap),
                   "ChangeProperty");
    announcing.add(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, s->root, setrootAtom, XCB_ATOM_PIXMAP, 32,
                                               1, &pixmap),
                   "ChangeProperty");
    announcing.add(xcb_change_window_attributes_checked(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap),
                   "ChangeWindowAttributes");
    announcing.add(xcb_clear_area_checked(c, 0, s->root, 0, 0, 0, 0), "ClearArea");
    if (const std::optional<QString> refused = announcing.firstError())
        return fail(QStringLiteral("The X display refused the wallpaper (%1).").arg(*refused));

    // The setroot convention: a pixmap named in both properties belongs to a
    // client kept alive only for it, which may now go.
    if (old != XCB_NONE && old == oldSetroot)
        xcb_kill_client(c, old);
    CheckedRequests keeping(c);
    keeping.add(xcb_set_close_down_mode_checked(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT), "SetCloseDownMode");
    if (const std::optional<QString> refused = keeping.firstError())
        return fail(QStringLiteral("The X display refused the wallpaper (%1).").arg(*refused));
    return true;
}
