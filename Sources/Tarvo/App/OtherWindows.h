#pragma once

#include <QList>

#include <cstdint>

// "Hide Others" on X11, which has no application-level hide: the other
// applications' windows on the current workspace are minimised, and "Show
// All" brings back the ones minimised this way. Without an X11 connection
// both do nothing.
class OtherWindows
{
public:
    static OtherWindows& shared();

    void minimizeOthers();
    void restoreMinimized();

private:
    QList<uint32_t> m_minimized;
};
