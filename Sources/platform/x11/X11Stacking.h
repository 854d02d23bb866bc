#pragma once

#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11OwnSurfaces.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <vector>

class Clock;
class QWindow;
class X11Display;
class X11ScreenCoverage;
class X11WindowSnapshot;

// Realises window levels on X11 for the application's own surfaces.
//
// Which kind of window holds each band depends on the window manager (see
// WindowLevel::Kind), read from its _NET_SUPPORTED:
// - with the desktop type, the scene is a desktop-type window. Under KWin and
//   mutter, which paint or stack unmanaged windows on their own terms, every
//   surface behind the user's windows is managed too, and the manager keeps
//   them at the bottom: desktop-type windows under mutter, ordinary windows
//   in the layer below ordinary windows under KWin (which paints desktop-type
//   windows opaque, so a translucent one would hide the scene); elsewhere
//   those surfaces are override-redirect windows
//   stacked directly above the topmost desktop-type window (a managed
//   window's frame would take the clicks beside a toy or the sleigh). We ask
//   it (_NET_RESTACK_WINDOW) to keep them in level order above any desktop
//   program's own window. The type only takes when it is set after the native
//   window exists and before the first map, so manage() must run before the
//   first show();
// - without it (i3), they are override-redirect windows kept at the bottom of
//   the root's stacking in level order, lowered again whenever the manager
//   restacks;
// - surfaces in front of the windows are override-redirect windows above
//   every window the manager manages, in level order.
//
// Every surface is sticky on all workspaces, out of the taskbar and pager and
// never takes the focus. Whenever the manager restacks (it rewrites
// _NET_CLIENT_LIST_STACKING, or the active window changes) the order is
// checked against the server's and mended where it went wrong.
class X11Stacking final : public QObject, public X11OwnSurfaces
{
    Q_OBJECT

public:
    // `clock`: what spaces out the requests to the window manager.
    X11Stacking(X11Display& display, X11WindowSnapshot& snapshot, const Clock& clock, QObject* parent = nullptr);
    // Where the screens' visibility comes from: surfaces nobody can see are
    // taken off the screen. Without one nothing is. screenCoverageChanged()
    // is to be called whenever its answers change.
    void setScreenCoverage(const X11ScreenCoverage* coverage);
    void screenCoverageChanged() { scheduleRestack(); }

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
    // It paints nothing until it is put back. Of a hidden window: whether it
    // would be taken off the screen if it were shown.
    bool isOccluded(const QWindow* window) const;
    int level(const QWindow* window) const;
    // The X ids of every surface managed here: the application's own overlays.
    QList<xcb_window_t> ownWindows() const override;

    // The window manager lists _NET_WM_WINDOW_TYPE_DESKTOP as supported.
    bool desktopTypeSupported() const { return m_desktopType; }
    // Whether the compositor blends no more of a window than its bounding
    // shape. mutter draws a shaped window through a mask as large as the
    // window, which costs it more than the window unshaped.
    bool shapeLimitsBlending() const { return m_shapeLimitsBlending; }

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
        WindowLevel::Kind kind = WindowLevel::Kind::UnmanagedOnTop;
        quint64 order = 0;
        // Unmapped by us while Qt still shows it (hidden: would be).
        bool occluded = false;
    };

    Entry* find(const QWindow* window);
    const Entry* find(const QWindow* window) const;
    void applyBand(Entry& entry);
    // Reads _NET_SUPPORTED; when the answer changed, gives every window the
    // kind the new manager needs.
    void readSupported();
    // Moves a window to another band or kind: only while unmapped.
    void rebuild(Entry& entry, WindowLevel::Band band);
    void writeProperties(const Entry& entry);
    // Writes full opacity back on those of our windows that someone else
    // made translucent.
    void keepOpaque();
    void scheduleRestack();
    // Maps or unmaps our surfaces as what can be seen of their screens says;
    // true when one changed.
    bool applyOcclusion();
    bool judgeOcclusion(Entry& entry);

    // The restacking policy, one per kind of window; each takes our windows
    // of that kind in level order and the server's stacking as read by
    // restackNow(), and returns whether it changed anything.
    struct Stacking;
    struct Ours;
    Ours oursByKind() const;
    Stacking readStacking(const Ours& ours) const;
    static std::vector<xcb_window_t> ids(const std::vector<const Entry*>& entries);
    bool keepManagedInOrder(const std::vector<const Entry*>& ours, const Stacking& stacking);
    bool keepAboveDesktop(const std::vector<const Entry*>& ours, const Stacking& stacking);
    bool keepAtBottom(const std::vector<const Entry*>& ours, const Stacking& stacking);
    bool keepInFront(const std::vector<const Entry*>& ours, const Stacking& stacking);

    X11Display* m_display;
    X11WindowSnapshot* m_snapshot;
    const X11ScreenCoverage* m_coverage = nullptr;
    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
    QTimer m_restackTimer;
    QTimer m_opacityTimer;
    bool m_opacityPending = false;
    bool m_desktopType = false;
    bool m_unmanagedInPlace = true;
    bool m_desktopTypeBlended = true;
    bool m_shapeLimitsBlending = true;
    const Clock& m_clock;
    qint64 m_lastDesktopRequest = 0;
    std::vector<xcb_window_t> m_lastDesktopRequestOrder;
    // Asks again once the interval is over when the order was undone within it.
    QTimer m_desktopRetryTimer;
    int m_desktopRequestRepeats = 0;
};
