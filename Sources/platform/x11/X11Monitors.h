#pragma once

#include <QRect>

class QScreen;

// Where the X server has each monitor now (RandR), in Qt's logical pixels.
// Qt's own QScreen geometry can lag behind: after monitors are rearranged in
// one step it may keep a monitor's old place indefinitely, and windows made
// from it then stand where no monitor is. Rebuilding windows asks here.
// The answer is kept until Qt reports any change of the screens (it does,
// even when the geometry it then holds is stale), so asking every frame
// costs no round trip to the server.
class X11Monitors
{
public:
    // The geometry of `screen`'s monitor as the server reports it, or
    // screen->geometry() when the server does not say (no RandR 1.5, no X11,
    // no monitor of that name).
    static QRect geometry(const QScreen* screen);
};
