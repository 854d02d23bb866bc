#pragma once

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"

// The test process's X display, as the application hands it down: the one
// X11Services built for the process; null off X11 (the offscreen platform).
inline X11Display* processDisplay()
{
    const X11Services* x11 = X11Services::get();
    return x11 ? x11->display : nullptr;
}
