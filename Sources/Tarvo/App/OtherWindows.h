#pragma once

#include <QList>

#include <cstdint>

class X11Display;

// "Hide Others" on X11, which has no application-level hide: the other
// applications' windows on the current workspace are minimised, and "Show
// All" brings back the ones minimised this way. Without an X11 connection
// both do nothing.
class OtherWindows
{
public:
    // `display`: the X server; null (off X11) leaves both doing nothing.
    explicit OtherWindows(X11Display* display);

    void minimizeOthers();
    void restoreMinimized();

private:
    X11Display* m_display;
    QList<uint32_t> m_minimized;
};
