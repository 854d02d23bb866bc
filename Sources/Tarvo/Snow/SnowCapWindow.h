#pragma once

#include "platform/surfaces/OverlayWindow.h"

class QScreen;

// The window of one screen that holds the snow on the user's windows: an
// overlay titled "Tarvo Snow" at the floating level, in front of ordinary
// windows, click-through and never focused. The snow world maps it only
// while something on it shows (see OverlayWindow::setMappedOnlyWithContent).
class SnowCapWindow final : public OverlayWindow
{
    Q_OBJECT

public:
    // contentRect in global y-up points; with a screen the window covers it.
    // `x11`: the window layer's objects; null off X11.
    SnowCapWindow(const QRectF& contentRect, QScreen* screen, const X11Services* x11);
};
