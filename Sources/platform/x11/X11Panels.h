#pragma once

#include "core/Rect.h"

#include <QByteArray>
#include <QMarginsF>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <xcb/xcb.h>

#include <vector>

class QScreen;
class X11Display;
class X11OwnSurfaces;
class X11WindowSnapshot;

// The panels and docks of the desktop, found from the X server whatever the
// window manager lists: dock-type windows (listed clients, and the unlisted
// or override-redirect ones it leaves alone), the edge strips any window
// reserves (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT), and the work area the
// window manager publishes (_GTK_WORKAREAS_D<n> per monitor where it gives
// one, else what of the desktop's one _NET_WORKAREA no strut accounts for),
// which is all there is of a bar a shell draws itself (GNOME Shell's,
// Cinnamon's).
//
// Read again only after the server reported something that may move a panel
// (a change of the client list or of a listed window, a map or unmap of a
// window we do not own, the work area, the screens), a moment later so a
// burst of changes costs one read; until then every answer is the last read.
// X11Services makes the process's one.
class X11Panels final : public QObject
{
    Q_OBJECT

public:
    // `own`: the application's surfaces, which are no panels.
    X11Panels(X11Display& display, X11WindowSnapshot& snapshot, const X11OwnSurfaces& own, QObject* parent = nullptr);
    ~X11Panels() override;

    // Every area a panel or dock holds, root pixels (y down). Read now when
    // something changed since the last read.
    const std::vector<Rect>& areas();
    // How far the panels along `screen`'s edges reach into it, in Qt's
    // logical pixels: what is left is where the desktop's own things (the
    // winter toys, the ground snow) belong.
    QMarginsF insets(const QScreen* screen);

    quint64 reads() const { return m_reads; }

Q_SIGNALS:
    // The panels' areas differ from the last read (emitted after the read
    // that follows a change the server reported).
    void changed();

private:
    void markStale();
    void read();

    struct Monitor
    {
        QByteArray name;
        Rect frame;
    };
    std::vector<Monitor> readMonitors() const;

    X11Display* m_display;
    X11WindowSnapshot* m_snapshot;
    std::vector<Rect> m_areas;
    std::vector<Monitor> m_monitors;
    // Root children holding a dock that the window manager does not list:
    // their moves are followed too.
    QSet<xcb_window_t> m_unlisted;
    QSet<xcb_atom_t> m_rootAtoms;
    bool m_stale = true;
    quint64 m_reads = 0;
    QTimer m_settle;
};
