#pragma once

#include "platform/x11/WindowLevel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <vector>

class QWindow;

// Realises window levels on X11 for the application's own surfaces.
//
// - Desktop band: a desktop-type window managed by the window manager. The
//   type only takes when it is set after the native window exists and before
//   the first map, so manage() must run before the first show().
// - Behind-windows band: override-redirect windows stacked directly above the
//   topmost desktop-type window (ours or a desktop program's), in level order.
//   A managed window would get a frame that swallows every click.
// - In-front band: override-redirect windows above every window the window
//   manager manages, in level order.
//
// Every surface is sticky on all workspaces, out of the taskbar and pager and
// never takes the focus. The window manager knows nothing of the override-
// redirect windows, so whenever it restacks (it rewrites
// _NET_CLIENT_LIST_STACKING, or the active window changes) the order is
// checked against the server's and mended where it went wrong.
class X11Stacking final : public QObject
{
    Q_OBJECT

public:
    // Null off X11 (the offscreen platform in tests).
    static X11Stacking* instance();

    // Gives the window the flags and properties of the level's band; creates
    // its native window. Call before the window is first shown.
    void manage(QWindow* window, int level);
    // Moves a managed window to another level. Within a band this restacks
    // in place; across bands a shown window is hidden and shown again.
    void setLevel(QWindow* window, int level);
    void unmanage(QWindow* window);
    // Puts the window in front of the others at its level.
    void bringToFrontOfLevel(QWindow* window);
    // Writes the band's flags and properties again (after the caller changed
    // the window's flags, which makes Qt rewrite some of them).
    void reapply(QWindow* window);

    bool isManaged(const QWindow* window) const;
    // Shown, but taken off the screen because nothing could see it: a
    // full-screen window has the screen of a surface in front of windows, or
    // the user's windows hide all of the screen of a surface behind them.
    // It paints nothing until it is put back.
    bool isOccluded(const QWindow* window) const;
    int level(const QWindow* window) const;
    // The X ids of every surface managed here: the application's own overlays.
    QList<xcb_window_t> ownWindows() const;

    // Whether translucent surfaces show what lies below (a compositor runs).
    // Without one an ARGB window is black where it is transparent.
    static bool translucencyAvailable();

    // Checks the order now and mends it (normally done on the next turn of
    // the event loop after a show, a level change or a window manager restack).
    void restackNow();

    // The root's children, bottom to top, and the root child holding a window
    // (its window manager frame, or the window itself).
    std::vector<xcb_window_t> rootStacking() const;
    xcb_window_t topLevelAncestor(xcb_window_t window) const;

Q_SIGNALS:
    // After a pass that changed the stacking of at least one of our windows.
    void restacked();
    // Some surface was taken off the screen or put back.
    void occlusionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWindow> window;
        xcb_window_t id = XCB_WINDOW_NONE;
        int level = 0;
        WindowLevel::Band band = WindowLevel::Band::InFront;
        quint64 order = 0;
        // Unmapped by us while Qt still shows it.
        bool occluded = false;
    };

    X11Stacking();
    Entry* find(const QWindow* window);
    const Entry* find(const QWindow* window) const;
    void applyBand(Entry& entry);
    void writeProperties(const Entry& entry);
    void scheduleRestack();
    bool applyOcclusion();

    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
    QTimer m_restackTimer;
    qint64 m_lastDesktopRequest = 0;
};
