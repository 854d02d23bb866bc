#pragma once

// How long a test waits for the display server, the window manager, the
// compositor, the sound server or a helper process to do what it was asked.
// Generous on purpose: on a loaded two-core machine each of them can take
// seconds, and a test that passes returns as soon as the event arrives, so
// only a failing test ever waits this long.
inline constexpr int generousWaitMs = 60000;
