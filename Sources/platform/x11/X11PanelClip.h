#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <xcb/xcb.h>

#include <optional>

class QWindow;
class X11Display;
class X11Panels;

// Keeps the desktop's panels and docks (X11Panels) out of a window that
// stands in front of the user's windows: the window's bounding shape leaves
// out every part of it a panel takes, so nothing it draws covers a bar,
// whatever the stacking (a shell that draws its bar itself has no window to
// stack below, and an override-redirect surface is above every managed one).
//
// The shape follows the panels, the window's moves and resizes, and a new
// native window. It is the one owner of the window's bounding shape: a
// window that cuts itself down to what it draws (setOwnShape) has that
// shape, less the panels. While clipping is off, or no panel meets the
// window, the window has its own shape or none.
//
// A shaped window's shape is sent again a moment after each time it is
// mapped. A compositor (picom) drops a shape change that reaches it between
// the window's map and its own handling of that map, and then goes on
// drawing the window from what it held before (a cap that never showed).
// Sent again once it has the window mapped (and again a little later, for a
// busy compositor), the shape brings it up to date.
class X11PanelClip final : public QObject
{
    Q_OBJECT

public:
    // Owned by the window. `panels`: the desktop's panels, read through
    // `display`; without them nothing is clipped.
    X11PanelClip(QWindow* window, X11Display* display, X11Panels* panels);
    ~X11PanelClip() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // What the window itself keeps of its bounding shape, window pixels
    // (native, y down); none: all of it. Set on the next applyNow().
    void setOwnShape(const std::optional<QRegion>& native);

    // The parts of the window left out, window pixels (native, y down), as
    // last set on the server; empty when the window is not clipped.
    const QRegion& cutOut() const { return m_cutOut; }
    // Sets the shape now instead of on the next turn of the event loop.
    void applyNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void resendShape();

    QPointer<QWindow> m_window;
    X11Display* m_display;
    X11Panels* m_panels;
    bool m_enabled = false;
    std::optional<QRegion> m_ownShape;
    QRegion m_cutOut;
    // The bounding shape last set, and on which native window (none when
    // nothing was set since it was made).
    std::optional<QRegion> m_kept;
    xcb_window_t m_appliedTo = XCB_WINDOW_NONE;
    xcb_window_t m_shapedId = XCB_WINDOW_NONE;
    QTimer m_apply;
    QTimer m_resend;
    int m_resends = 0;
};
