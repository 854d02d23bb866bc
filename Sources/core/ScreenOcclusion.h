#pragma once

#include "core/Rect.h"

#include <vector>

// What the user can see of each screen, worked out from the window manager's
// window list. Geometry is in any one coordinate system shared by screens and
// windows (the X server's root pixels in practice).
//
// - A screen is taken by a full-screen window when a full-screen application
//   window lies on it (marked so by the window manager, or with a client
//   area covering the whole screen), wherever it stands among the user's
//   windows: smaller windows above it (a chat beside a video, a game's
//   notification) leave the screen to it. Surfaces in front of the user's
//   windows must then step aside on that screen: a game or a video owns it.
//   Windows below the desktop's own window, where it spans the screen, are
//   hidden by it and count for nothing.
// - A screen is covered when application windows together hide all of it:
//   anything drawn behind the user's windows there is unseen.
struct OcclusionWindow
{
    Rect frame;          // the window with its decorations
    Rect client;         // the window's own area
    bool fullscreen = false;
    // Minimised, or not an application window (desktop, dock, our own).
    bool ignored = false;
    // The desktop's own window (a desktop program's, not ours): what lies
    // below it where it spans a screen is out of sight.
    bool desktop = false;
};

struct ScreenVisibility
{
    bool fullscreen = false;
    bool covered = false;

    friend bool operator==(const ScreenVisibility&, const ScreenVisibility&) = default;
};

class ScreenOcclusion
{
public:
    // windows: bottom to top, as the window manager stacks them.
    static ScreenVisibility evaluate(const Rect& screen, const std::vector<OcclusionWindow>& windows);
    static std::vector<ScreenVisibility> evaluate(const std::vector<Rect>& screens,
                                                  const std::vector<OcclusionWindow>& windows);

    // Whether the rectangles together cover all of `area`.
    static bool covers(const Rect& area, const std::vector<Rect>& rects);
};
