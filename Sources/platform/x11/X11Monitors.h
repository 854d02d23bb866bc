#pragma once

#include "platform/x11/DesktopCoordinates.h"

#include <QByteArray>
#include <QRect>

#include <optional>
#include <vector>

class QScreen;
class X11Display;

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
    // The geometry of `screen`'s monitor as `display`'s server reports it,
    // or screen->geometry() when the server does not say (no RandR 1.5, no
    // display, no monitor of that name).
    static QRect geometry(const QScreen* screen, X11Display* display);
    // The same monitor in device pixels, exactly as the server has it (Qt
    // only knows it in logical pixels, rounded); worked out from Qt's
    // geometry when the server does not say.
    static QRect nativeGeometry(const QScreen* screen, X11Display* display);
    // Every screen with its logical area, scale and device area as above.
    static std::vector<DesktopCoordinates::ScreenScale> screenScales(X11Display* display);

    // One monitor as the server has it: RandR's name for it (empty when the
    // name could not be read) and its area in root pixels.
    struct Monitor
    {
        QByteArray name;
        QRect native;
    };
    // The RandR 1.5 monitors of the display's root, asked now; none when
    // the server has no RandR or does not answer.
    static std::optional<std::vector<Monitor>> read(X11Display& display);
};
