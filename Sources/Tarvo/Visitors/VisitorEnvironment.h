#pragma once

#include "Tarvo/Visitors/VisitorScreen.h"
#include "platform/x11/X11Pointer.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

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

    // The device pixel ratio of the screen a visitor crosses next (the
    // first one), the desktop's without screens: its frames are cut for it.
    double nextScreenRatio() const;

    static VisitorEnvironment system();
    static QList<VisitorScreen> systemScreens();
};
