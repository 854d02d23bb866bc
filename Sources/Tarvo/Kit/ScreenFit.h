#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps a top-level window, frame included, inside the available area of
// its screen at every scale: its minimum size and its size shrink to what
// the area holds (the content scrolls or packs tighter), and it is placed so
// that its title bar is on screen.
class ScreenFit
{
public:
    // What the window manager's frame takes around a window it has not
    // framed yet: a title bar and thin borders, in logical pixels.
    static QMargins frameAllowance();

    // The room for the window's client area in `area` with `frame` around it.
    static QSize room(const QRect& area, const QMargins& frame);

    // The client size to use for a wanted size: no larger than the room.
    static QSize fitted(const QSize& wanted, const QSize& room) { return wanted.boundedTo(room); }

    // The window's frame as known (its window manager's, once shown), else
    // the allowance.
    static QMargins frameOf(const QWidget* window);

    // Lowers the window's minimum size to at most `minimum` within the room
    // of its screen, shrinks the window when it is larger than the room,
    // and, with `centre`, centres it in the area; otherwise it only moves it
    // back inside the area when any part of it is out.
    static void apply(QWidget* window, const QSize& minimum, bool centre);
};
