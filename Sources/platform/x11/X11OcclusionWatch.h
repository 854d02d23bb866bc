#pragma once

#include "core/ScreenOcclusion.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <xcb/xcb.h>

#include <vector>

// Follows what the user can see of each screen: which screens a full-screen
// window has taken, and which the user's windows cover completely. Driven by
// X events only (the root's stacking list and active window, each client's
// _NET_WM_STATE, moves and resizes, screen changes); each burst of events
// costs one pipelined read of the window list, a few tens of milliseconds
// later. Nothing is read while nothing changes.
class X11OcclusionWatch final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Null off X11.
    static X11OcclusionWatch* instance();
    ~X11OcclusionWatch() override;

    // The state of the screen holding the centre of `nativeRect` (root
    // pixels); a rectangle on no screen reads as fully visible.
    ScreenVisibility visibilityAt(const QRect& nativeRect) const;

    // Reads the window list now instead of on the next quiet moment.
    void refreshNow();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // Some screen's visibility changed.
    void changed();

private:
    X11OcclusionWatch();
    void scheduleRead();
    void watchScreens();
    void selectClientEvents(const std::vector<xcb_window_t>& clients);

    QTimer m_readTimer;
    QSet<xcb_window_t> m_selected;
    std::vector<QRect> m_screenRects;
    std::vector<ScreenVisibility> m_visibility;
};
