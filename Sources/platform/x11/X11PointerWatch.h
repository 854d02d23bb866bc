#pragma once

#include "platform/x11/X11Pointer.h"

#include <xcb/xcb.h>

#include <optional>

class Clock;
class X11Display;

// The pointer for code that looks at it many times a second (a frame clock,
// a sampling timer), without waiting for the X server each time: every call
// sends the next question and returns the latest answer in, one call or two
// old while the calls come often. After a pause (no call for a tenth of a
// second) an old answer would mislead, so the first call asks and waits, as
// X11Pointer::query() does.
class X11PointerWatch
{
public:
    // Asks `display`'s server; none (off X11): no answer.
    X11PointerWatch(X11Display* display, const Clock& clock);
    ~X11PointerWatch();
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

    // Empty off X11, or when the pointer is on another screen of the server.
    std::optional<X11PointerState> current();

    static constexpr double pauseSeconds = 0.1;

private:
    X11Display* m_display;
    const Clock& m_clock;
    xcb_connection_t* m_connection = nullptr;
    // A question sent and not yet answered.
    std::optional<unsigned int> m_asked;
    std::optional<X11PointerState> m_answer;
    std::optional<double> m_lastCall;
};
