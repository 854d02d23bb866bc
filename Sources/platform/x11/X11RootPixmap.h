#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// The root window's background picture, as setroot tools keep it: a pixmap
// named in _XROOTPMAP_ID and ESETROOT_PMAP_ID and set as the root's
// background. Works on an X connection of its own to the display named
// (X11Display::name(), the one the application shows on), opened by the
// constructor, so that a pixmap made here can outlive the process.
//
// Every request that changes something is checked: the X server's refusal
// (BadAlloc for a pixmap it has no memory for, BadMatch, ...) is reported by
// name, and the properties are only changed once the new pixmap holds the
// whole picture.
class X11RootPixmap
{
public:
    // `display`: as X11Display::name(); empty for $DISPLAY.
    explicit X11RootPixmap(const QByteArray& display);
    ~X11RootPixmap();
    X11RootPixmap(const X11RootPixmap&) = delete;
    X11RootPixmap& operator=(const X11RootPixmap&) = delete;

    // The display could be reached.
    bool ok() const;
    QSize rootSize() const;
    // Only 24 and 32 bit roots take the picture's pixels as they are.
    bool depthSupported() const;

    // The current root pixmap's pixels in `area` (clipped to the pixmap and
    // the root); no image when there is none, it cannot be read, or the
    // root's background no longer shows it (changed without a new pixmap
    // being named, as `xsetroot -solid` does). Under a compositor, which
    // draws the pixmap named, the pixmap is what shows.
    QImage readArea(const QRect& area) const;

    // Makes a new root pixmap: black, with the current one's pixels copied
    // in, and `picture` (RGB32) drawn with its top left corner at `at`; then
    // announces it, sets it as the root's background and frees the pixmap it
    // replaces where the setroot convention says that is ours to free. False,
    // with *error naming what the X server refused, when any step failed;
    // the root is left as it was when the failure came before announcing.
    bool paint(const QPoint& at, const QImage& picture, QString* error);

    // The name of an X protocol error code ("BadAlloc", "BadMatch", ...).
    static QString errorName(int code);

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};
