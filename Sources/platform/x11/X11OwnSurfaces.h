#pragma once

#include <QList>

#include <xcb/xcb.h>

// The application's own surfaces as the window layer knows them: they cover
// nothing of the user's windows, so whoever judges what the user sees leaves
// them out. Implemented by the stacking of those surfaces and handed to the
// occlusion watch, which thus needs no reach back into the stacking.
class X11OwnSurfaces
{
public:
    virtual ~X11OwnSurfaces() = default;
    // The X ids of every surface managed for the application.
    virtual QList<xcb_window_t> ownWindows() const = 0;
};
