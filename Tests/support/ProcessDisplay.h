#pragma once

#include "core/Clock.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"

#include <optional>

// The test process's window layer, built once the way the application builds
// it at start and kept for the whole run (the test main's application lives
// as long); null off X11 (the offscreen platform).
inline const X11Services* processServices()
{
    // Kept for the process: X11Display may be opened only once.
    static const std::optional<X11Services> services = X11Services::open(Clock::system());
    return services ? &*services : nullptr;
}

// The test process's X display, as the application hands it down.
inline X11Display* processDisplay()
{
    const X11Services* x11 = processServices();
    return x11 ? x11->display : nullptr;
}
