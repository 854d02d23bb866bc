#include "Tarvo/Services/RootPixmapBackend.h"

#include "Tarvo/Services/DesktopTool.h"
#include "platform/x11/X11Reply.h"

#include <QImageReader>
#include <QPainter>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

// One connection of our own: a pixmap made on it outlives the process only
// when the connection's close-down mode says so.
class Connection
{
public:
    Connection()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        m_screen = it.rem ? it.data : nullptr;
    }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return m_screen && !xcb_connection_has_error(m_connection); }
    xcb_connection_t* c() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }

    xcb_atom_t atom(const char* name) const
    {
        X11Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_pixmap_t rootPixmap(xcb_atom_t property) const
    {
        X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_screen->root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        xcb_pixmap_t pixmap = XCB_NONE;
        std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
        return pixmap;
    }

    // The size and depth of a drawable, or none when it has gone.
    std::optional<std::pair<QSize, int>> geometry(xcb_drawable_t drawable) const
    {
        X11Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, drawable), nullptr));
        if (!reply)
            return std::nullopt;
        return std::make_pair(QSize(reply->width, reply->height), int(reply->depth));
    }

    QImage read(xcb_drawable_t drawable, const QRect& area) const
    {
        X11Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr));
        if (!reply)
            return {};
        const int length = xcb_get_image_data_length(reply.get());
        if ((reply->depth != 24 && reply->depth != 32) || length != area.width() * area.height() * 4)
            return {};
        QImage image(area.size(), QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(reply.get());
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(image.scanLine(y), data + qsizetype(y) * area.width() * 4, size_t(area.width()) * 4);
        return image;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// The picture scaled to cover the area and cropped at its centre.
QImage cover(const QImage& picture, const QSize& size)
{
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
    return scaled.copy(crop).convertToFormat(QImage::Format_RGB32);
}

} // namespace

DesktopBackend::Picture RootPixmapBackend::current(const Place&)
{
    // With or without a pixmap the root shows something (a colour at least)
    // that only a snapshot can keep.
    Connection x;
    if (!x.ok())
        return unknown(QStringLiteral("The X display could not be reached."));
    Picture picture;
    picture.kind = Picture::Kind::Other;
    return picture;
}

QImage RootPixmapBackend::readArea(const QRect& area)
{
    Connection x;
    if (!x.ok())
        return {};
    const xcb_pixmap_t pixmap = x.rootPixmap(x.atom("_XROOTPMAP_ID"));
    const auto geometry = pixmap != XCB_NONE ? x.geometry(pixmap) : std::nullopt;
    if (!geometry)
        return {};
    const QRect inside = area.intersected(QRect(QPoint(0, 0), geometry->first));
    if (inside.isEmpty())
        return {};
    return x.read(pixmap, inside);
}

bool RootPixmapBackend::snapshot(const Place& place, const QString& pngPath)
{
    const QImage image = readArea(place.screen.geometry);
    return !image.isNull() && image.save(pngPath, "PNG");
}

bool RootPixmapBackend::setPicture(const Place& place, const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = DesktopTool::isPlainAbsolutePath(path) ? reader.read() : QImage();
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("The picture could not be read.");
        return false;
    }
    return paint(place.screen, picture, error);
}

bool RootPixmapBackend::clearPicture(const Place& place, QString* error)
{
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    return paint(place.screen, black, error);
}

bool RootPixmapBackend::paint(const WallpaperScreen& screen, const QImage& picture, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    Connection x;
    if (!x.ok())
        return fail(QStringLiteral("The X display could not be reached."));
    xcb_connection_t* c = x.c();
    xcb_screen_t* s = x.screen();
    if (s->root_depth != 24 && s->root_depth != 32)
        return fail(QStringLiteral("The display's colour depth is not supported."));
    const QSize rootSize(s->width_in_pixels, s->height_in_pixels);
    const QRect area = screen.geometry.intersected(QRect(QPoint(0, 0), rootSize));
    if (area.isEmpty())
        return fail(QStringLiteral("The screen ") + screen.name + QStringLiteral(" is not on the display."));

    const xcb_atom_t rootAtom = x.atom("_XROOTPMAP_ID");
    const xcb_atom_t setrootAtom = x.atom("ESETROOT_PMAP_ID");
    const xcb_pixmap_t old = x.rootPixmap(rootAtom);
    const xcb_pixmap_t oldSetroot = x.rootPixmap(setrootAtom);

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, s->root, uint16_t(rootSize.width()), uint16_t(rootSize.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = s->black_pixel;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{ 0, 0, uint16_t(rootSize.width()), uint16_t(rootSize.height()) };
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);

    // The other screens keep what they show.
    if (old != XCB_NONE) {
        const auto oldGeometry = x.geometry(old);
        if (oldGeometry && oldGeometry->second == s->root_depth) {
            const QSize common = oldGeometry->first.boundedTo(rootSize);
            xcb_copy_area(c, old, pixmap, gc, 0, 0, 0, 0, uint16_t(common.width()), uint16_t(common.height()));
        }
    }

    // The picture, in strips that fit the largest request the server takes.
    const QImage image = cover(picture, area.size());
    const qsizetype maxRequest = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    const int rowsPerStrip = int(qMax<qsizetype>(1, maxRequest / rowBytes));
    QByteArray strip;
    for (int y = 0; y < image.height(); y += rowsPerStrip) {
        const int rows = qMin(rowsPerStrip, image.height() - y);
        strip.resize(rowBytes * rows);
        for (int r = 0; r < rows; ++r)
            std::memcpy(strip.data() + r * rowBytes, image.constScanLine(y + r), size_t(rowBytes));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows),
                      int16_t(area.x()), int16_t(area.y() + y), 0, s->root_depth, uint32_t(strip.size()),
                      reinterpret_cast<const uint8_t*>(strip.constData()));
    }
    xcb_free_gc(c, gc);

    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, rootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, setrootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);

    // The setroot convention: a pixmap named in both properties belongs to a
    // client kept alive only for it, which may now go.
    if (old != XCB_NONE && old == oldSetroot)
        xcb_kill_client(c, old);

    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    X11Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!sync || xcb_connection_has_error(c))
        return fail(QStringLiteral("The X display refused the wallpaper."));
    return true;
}
