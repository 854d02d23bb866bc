#pragma once

#include <optional>

class Clock;
class X11Display;
class X11OcclusionWatch;
class X11Panels;
class X11Stacking;
class X11WindowSnapshot;

// The window layer's shared objects, made once for the process in the order
// they depend on each other: the display (Qt's own connection), the window
// snapshot, the stacking of the application's surfaces, the occlusion watch
// and the panels, each handed what it needs. The application builds them at
// start (AppWiring) and hands them down to everything that talks to the X
// server; a test process or a demo builds them once the same way.
// The stacking and the occlusion watch need each other's answers: each is
// handed the other as a small interface (X11OwnSurfaces, X11ScreenCoverage),
// so neither reaches for the other. Off X11 (the offscreen platform) there
// are none.
class X11Services
{
public:
    // Builds the objects on the application's display, timed by `clock`;
    // none without an application or off X11. Once per process: a second
    // display object would filter every event twice. They live as long as
    // the application.
    static std::optional<X11Services> open(const Clock& clock);

    X11Display* display = nullptr;
    X11WindowSnapshot* snapshot = nullptr;
    X11Stacking* stacking = nullptr;
    X11OcclusionWatch* occlusion = nullptr;
    X11Panels* panels = nullptr;
};
