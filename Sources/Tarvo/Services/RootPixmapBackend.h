#pragma once

#include "Tarvo/Services/DesktopBackend.h"

#include <QByteArray>
#include <QImage>

// Bare window managers: the desktop picture is the root window's background
// pixmap, announced in _XROOTPMAP_ID and ESETROOT_PMAP_ID as setroot tools
// do. A pixmap is no file, so the current picture is saved by reading the
// pixmap's pixels for the screen's area. A root that shows a background
// without announcing a pixmap (`display -window root`), or other than the
// pixmap it announces (`xsetroot -solid` leaves the last one named), counts
// as a picture that cannot be saved.
class RootPixmapBackend : public DesktopBackend
{
public:
    // `display`: the X display the application shows on (X11Display::name());
    // empty for $DISPLAY.
    explicit RootPixmapBackend(const QByteArray& display);

    QString name() const override { return QStringLiteral("root window"); }
    Picture current(const Place& place) override;
    bool canSnapshot() const override { return true; }
    bool snapshot(const Place& place, const QString& pngPath) override;
    // Compared pixel by pixel with what painting the picture would leave.
    bool shows(const Place& place, const QString& path) override;
    bool setPicture(const Place& place, const QString& path, QString* error) override;
    bool clearPicture(const Place& place, QString* error) override;

    // The root pixmap's pixels in the given area (no image when there is no
    // root pixmap or it cannot be read).
    QImage readArea(const QRect& area) const;

private:
    QByteArray m_display;
    bool paint(const WallpaperScreen& screen, const QImage& picture, QString* error);
};
