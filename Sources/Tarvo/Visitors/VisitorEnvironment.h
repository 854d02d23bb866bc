#pragma once

#include "Tarvo/Visitors/VisitorScreen.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11Services.h"

#include <QList>
#include <QStringList>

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
    // The process's command-line arguments (for the preview switches).
    QStringList arguments;
    // The window layer's objects, handed to the visitors' windows (their
    // levels, whether a compositor runs); none off X11 and in most tests.
    X11Services x11;

    // The device pixel ratio of the screen a visitor crosses next (the
    // first one), the desktop's without screens: its frames are cut for it.
    double nextScreenRatio() const;

    // `x11`: the window layer's objects; null off X11. `clock` and
    // `scheduler`: the application's.
    static VisitorEnvironment system(const X11Services* x11, Clock& clock, Scheduler& scheduler);
    // The desktop's screens, each monitor's place as `display`'s server
    // has it (Qt's alone without one).
    static QList<VisitorScreen> systemScreens(X11Display* display);
};
