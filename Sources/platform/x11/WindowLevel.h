#pragma once

// Window levels: plain numbers where a greater level is in front of a smaller
// one. The named levels below keep the order the surfaces need (desktop
// picture < scene < desktop icons < ordinary windows < floating < dock);
// callers write them as in "desktop() + 1" or "desktopIcon() - 2".
//
// X11 has no numeric levels, so each level falls in one of three bands that
// the window layer (X11Stacking) realises differently:
// - Desktop: the scene surface itself, below every ordinary window;
// - BehindWindows: surfaces above the scene and below every ordinary window,
//   in level order;
// - InFront: surfaces kept above every ordinary window, in level order.
//
// How a band is held in place depends on the window manager (see Kind).
class WindowLevel
{
public:
    enum class Band { Desktop, BehindWindows, InFront };

    // The kind of X window that realises a band.
    // - DesktopType: a desktop-type window the window manager manages. Every
    //   manager that knows the type keeps such windows below all others, and
    //   compositors that paint unmanaged windows above managed ones (KWin)
    //   still paint these at the bottom.
    // - UnmanagedAboveDesktop: an override-redirect window stacked directly
    //   above the topmost desktop-type window, for surfaces behind windows
    //   that take clicks on a shape only: a managed window's frame would take
    //   the clicks beside it. Only where the manager leaves unmanaged windows
    //   where they are put and paints them in the X stacking order.
    // - UnmanagedAtBottom: an override-redirect window kept at the bottom of
    //   the root's stacking, for managers without the desktop type (i3),
    //   which would float a desktop-type window above everything.
    // - ManagedBelow: an ordinary window the window manager manages in its
    //   layer below ordinary windows (_NET_WM_STATE_BELOW), for surfaces
    //   behind windows where the manager paints desktop-type windows opaque,
    //   ignoring their alpha (KWin): a translucent one would hide the scene.
    // - UnmanagedOnTop: an override-redirect window above every managed one.
    enum class Kind { DesktopType, UnmanagedAboveDesktop, UnmanagedAtBottom, ManagedBelow, UnmanagedOnTop };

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

    // desktopTypeSupported: the window manager lists the desktop type in
    // _NET_SUPPORTED; unmanagedInPlace: it leaves unmanaged windows where
    // they are stacked, and its compositor paints them there;
    // desktopTypeBlended: its compositor blends desktop-type windows with
    // their alpha.
    static constexpr Kind kind(Band band, bool desktopTypeSupported, bool unmanagedInPlace,
        bool desktopTypeBlended = true)
    {
        if (band == Band::InFront)
            return Kind::UnmanagedOnTop;
        if (!desktopTypeSupported)
            return Kind::UnmanagedAtBottom;
        if (band == Band::BehindWindows && unmanagedInPlace)
            return Kind::UnmanagedAboveDesktop;
        if (band == Band::BehindWindows && !desktopTypeBlended)
            return Kind::ManagedBelow;
        return Kind::DesktopType;
    }
    // The window manager manages windows of the kind.
    static constexpr bool isManaged(Kind kind) { return kind == Kind::DesktopType || kind == Kind::ManagedBelow; }

    static const char* bandName(Band band);
};
