// Prints a line for every rectangle drawn into the windows named, as the X
// server's DAMAGE extension reports it, so that a benchmark can see from
// outside a program when (and how much) it pushes to a window:
//
//   tarvo_damage_watch WINDOW...      (ids as xdotool prints them, or 0x...)
//
//   <ms since the epoch> <window> <server ms> <x> <y> <width> <height>
//
// Every rectangle of a push is reported on its own (raw rectangles); the
// rectangles one push puts down carry the same server time, so a push is a
// distinct (window, server ms) pair. The first line, "ready", says the
// watch is in place. Runs until killed or until every window is gone.
//
// Only libxcb is needed: the extension is spoken through
// Tests/support/DamageProtocol.h.

#include "DamageProtocol.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvo_damage_watch WINDOW...\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tarvo_damage_watch: no display\n");
        return 1;
    }
    const std::optional<uint8_t> notifyType = DamageProtocol::begin(c);
    if (!notifyType) {
        std::fprintf(stderr, "tarvo_damage_watch: the display has no DAMAGE extension, or it did not answer\n");
        return 1;
    }

    std::set<uint32_t> watched;
    for (int i = 1; i < argc; ++i) {
        const uint32_t window = uint32_t(std::strtoul(argv[i], nullptr, 0));
        if (const uint8_t error = DamageProtocol::watch(c, window)) {
            std::fprintf(stderr, "tarvo_damage_watch: cannot watch window 0x%x (error %d)\n", window, error);
            continue;
        }
        watched.insert(window);
        // Told when the window goes, so the watch can end with its windows.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    }
    if (watched.empty())
        return 1;
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == *notifyType) {
            const long long at = nowMs();
            const DamageProtocol::NotifyEvent notify = DamageProtocol::notify(event);
            std::printf("%lld 0x%x %u %d %d %u %u\n", at, notify.drawable, notify.timestamp, notify.x, notify.y,
                        notify.width, notify.height);
            std::fflush(stdout);
        } else if (type == XCB_DESTROY_NOTIFY) {
            watched.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            if (watched.empty()) {
                std::free(event);
                break;
            }
        }
        std::free(event);
    }
    return 0;
}
