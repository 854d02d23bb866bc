#pragma once

#include "Tarvo/Visitors/VisitorScreen.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11Services.h"

#include <QList>
#include <QStringList>

class QObject;

#include <functional>
#include <optional>

class Clock;
class RandomSource;
class Scheduler;

// What a visitor controller reads from its surroundings. system() gives the
// real ones; tests replace any of them.
struct VisitorEnvironment
{
    Scheduler* scheduler = nullptr;
    RandomSource* random = nullptr;
    // The screens, the primary one first, then the others in the system's order.
    std::function<QList<VisitorScreen>()> screens;
    // Where the pointer is and which buttons are held; empty when unknown.
    std::function<std::optional<X11PointerState>()> pointer;
    // Whether nobody can see the screen holding the centre of a rectangle
    // (global y-up points): a full-screen window has taken it, or the user's
    // windows hide all of it. Empty: every screen is seen.
    std::function<bool(const QRectF& rect)> screenHidden;
    // Calls `changed` whenever the answers of screenHidden may have changed,
    // for as long as `context` lives.
    std::function<void(QObject& context, std::function<void()> changed)> onScreenHiddenChanged;
    // The process's command-line arguments (for the preview switches).
    QStringList arguments;
    // The window layer's objects, handed to the visitors' windows (their
    // levels, whether a compositor runs); none off X11 and in most tests.
    X11Services x11;

    // The device pixel ratio of the screen a visitor crosses next (the
    // first one), the desktop's without screens: its frames are cut for it.
    double nextScreenRatio() const;
    bool isScreenHidden(const QRectF& rect) const { return screenHidden && screenHidden(rect); }

    // `x11`: the window layer's objects; null off X11. `clock` and
    // `scheduler`: the application's.
    static VisitorEnvironment system(const X11Services* x11, Clock& clock, Scheduler& scheduler);
    // The desktop's screens, each monitor's place as `display`'s server
    // has it (Qt's alone without one).
    static QList<VisitorScreen> systemScreens(X11Display* display);
};
