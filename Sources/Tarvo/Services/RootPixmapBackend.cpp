/*
 * Reads, compares and paints the part of the X root window's picture that lies under one screen.
 * The object holds only the display name; current(), readArea() and paint() each make their own
 * X11RootPixmap from it. setPicture() and clearPicture() both end in paint(), which scales through
 * cover(), while shows() runs the candidate file through the same cover() and compares it with
 * what readArea() returns. A change to the scaling therefore alters both what is painted and what
 * is recognised later.
 */
#include "Tarvo/Services/RootPixmapBackend.h"

#include "Tarvo/Services/DesktopTool.h"
#include "platform/x11/X11RootPixmap.h"

#include <QImageReader>

namespace {

// The picture scaled to cover the area and cropped at its centre.
QImage cover(const QImage& picture, const QSize& size)
{
    // Expanding makes the scaled picture at least as large as the area on both sides: 1600x1200
    // for an area of 1920x1080 becomes 1920x1440, and the crop drops 180 rows at the top and 180
    // at the bottom.
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
    return scaled.copy(crop).convertToFormat(QImage::Format_RGB32);
}

// Whether two pictures of one size hold the same pixels, up to the small
// differences a round trip through the X server may make.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Counted in 64 bits because it is multiplied by 1000 below. At 1920x1080 up to 2073 pixels
    // may differ; 2074 are too many.
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            if (qAbs(qRed(p[column]) - qRed(q[column])) > 8 || qAbs(qGreen(p[column]) - qGreen(q[column])) > 8
                || qAbs(qBlue(p[column]) - qBlue(q[column])) > 8)
                ++differing;
        }
    }
    // A passing cursor or a few stray pixels aside.
    return differing * 1000 <= qint64(x.width()) * x.height();
}

} // namespace

RootPixmapBackend::RootPixmapBackend(const QByteArray& display)
    : m_display(display)
{
}

DesktopBackend::Picture RootPixmapBackend::current(const Place&)
{
    // With or without a pixmap the root shows something (a colour at least)
    // that only a snapshot can keep.
    if (!X11RootPixmap(m_display).ok())
        return unknown(QStringLiteral("The X display could not be reached."));
    Picture picture;
    picture.kind = Picture::Kind::Other;
    return picture;
}

QImage RootPixmapBackend::readArea(const QRect& area) const
{
    return X11RootPixmap(m_display).readArea(area);
}

bool RootPixmapBackend::snapshot(const Place& place, const QString& pngPath)
{
    const QImage image = readArea(place.screen.geometry);
    return !image.isNull() && image.save(pngPath, "PNG");
}

bool RootPixmapBackend::shows(const Place& place, const QString& path)
{
    const QImage shown = readArea(place.screen.geometry);
    if (shown.isNull() || !DesktopTool::isPlainAbsolutePath(path))
        return false;
    QImageReader reader(path);
    // Orientation metadata is applied here as in setPicture(); otherwise a rotated photo would not
    // match its own painted form.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    return !picture.isNull() && samePixels(shown, cover(picture, shown.size()));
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
    // cover() stretches this single pixel over the whole area, so clearing needs no painting path
    // of its own.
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
    X11RootPixmap root(m_display);
    if (!root.ok())
        return fail(QStringLiteral("The X display could not be reached."));
    if (!root.depthSupported())
        return fail(QStringLiteral("The display's colour depth is not supported."));
    // The picture is fitted to the part of the screen inside the root: a 1920 wide screen at x
    // 1920 on a 3000 wide root gets 1080 columns.
    const QRect area = screen.geometry.intersected(QRect(QPoint(0, 0), root.rootSize()));
    if (area.isEmpty())
        return fail(QStringLiteral("The screen ") + screen.name + QStringLiteral(" is not on the display."));
    return root.paint(area.topLeft(), cover(picture, area.size()), error);
}
