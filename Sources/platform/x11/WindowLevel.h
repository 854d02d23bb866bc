#pragma once

// Window levels: plain numbers where a greater level is in front of a smaller
// one. The named levels below keep the order the surfaces need (desktop
// picture < scene < desktop icons < ordinary windows < floating < dock);
// callers write them as in "desktop() + 1" or "desktopIcon() - 2".
//
// X11 has no numeric levels, so each level falls in one of three bands that
// the window layer (X11Stacking) realises differently:
// - Desktop: the scene surface itself, a desktop-type window managed by the
//   window manager, below every ordinary window;
// - BehindWindows: surfaces stacked directly above the desktop-type windows
//   and below every ordinary window, in level order;
// - InFront: surfaces kept above every ordinary window, in level order.
class WindowLevel
{
public:
    enum class Band { Desktop, BehindWindows, InFront };

    static constexpr int desktop() { return -1000; }
    static constexpr int desktopIcon() { return desktop() + 20; }
    static constexpr int normal() { return 0; }
    static constexpr int floating() { return 3; }
    static constexpr int dock() { return 20; }

    // desktop() + 1 and below: Desktop; above that up to normal(): behind the
    // user's windows (an overlay at the normal level itself cannot sit among
    // them, so it stays just behind); above normal(): in front.
    static constexpr Band band(int level)
    {
        if (level <= desktop() + 1)
            return Band::Desktop;
        if (level <= normal())
            return Band::BehindWindows;
        return Band::InFront;
    }

    static const char* bandName(Band band);
};
