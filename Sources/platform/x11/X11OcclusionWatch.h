#pragma once

#include "core/ScreenOcclusion.h"
#include "platform/x11/X11ScreenCoverage.h"

#include <QObject>
#include <QRect>
#include <QTimer>

#include <vector>

class X11Display;
class X11OwnSurfaces;
class X11WindowSnapshot;

// Follows what the user can see of each screen: which screens a full-screen
// window has taken, and which the user's windows cover completely. Driven by
// X events only (the shared window snapshot going stale, screen changes);
// each burst of events costs one read of the snapshot, a few tens of
// milliseconds later. Nothing is read while nothing changes.
class X11OcclusionWatch final : public QObject, public X11ScreenCoverage
{
    Q_OBJECT

public:
    // `own`: the application's surfaces, left out of what covers a screen.
    X11OcclusionWatch(X11Display& display, X11WindowSnapshot& snapshot, const X11OwnSurfaces& own,
                      QObject* parent = nullptr);
    ~X11OcclusionWatch() override;

    ScreenVisibility visibilityAt(const QRect& nativeRect) const override;

    // Reads the window list now instead of on the next quiet moment.
    void refreshNow();

Q_SIGNALS:
    // Some screen's visibility changed.
    void changed();

private:
    void scheduleRead();
    void watchScreens();

    X11Display* m_display;
    X11WindowSnapshot* m_snapshot;
    const X11OwnSurfaces* m_own;
    QTimer m_readTimer;
    std::vector<QRect> m_screenRects;
    std::vector<ScreenVisibility> m_visibility;
};
