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
// Only libxcb is needed: the extension's three requests and its one event
// are written out here from the protocol's description.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

xcb_extension_t damageExtension = {"DAMAGE", 0};

constexpr uint8_t queryVersionOpcode = 0;
constexpr uint8_t createOpcode = 1;
constexpr uint8_t reportRawRectangles = 0;

struct QueryVersionRequest {
    uint8_t major;
    uint8_t minor;
    uint16_t length;
    uint32_t clientMajor;
    uint32_t clientMinor;
};

struct CreateRequest {
    uint8_t major;
    uint8_t minor;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

struct NotifyEvent {
    uint8_t responseType;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
    int16_t geometry[4];
};
static_assert(sizeof(NotifyEvent) == 32);

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Sends one request of the extension; `request` starts with the 4-byte
// header, which libxcb fills in.
template <typename Request> unsigned int send(xcb_connection_t* c, uint8_t opcode, bool hasReply, Request& request)
{
    const xcb_protocol_request_t protocol = {1, &damageExtension, opcode, uint8_t(hasReply ? 0 : 1)};
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(Request);
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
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
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &damageExtension);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "tarvo_damage_watch: the display has no DAMAGE extension\n");
        return 1;
    }
    const uint8_t notifyType = extension->first_event;

    // The extension answers nothing before the client has said which
    // version it speaks.
    QueryVersionRequest version{0, 0, 0, 1, 1};
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, send(c, queryVersionOpcode, true, version), &error);
    if (!reply) {
        std::fprintf(stderr, "tarvo_damage_watch: DAMAGE did not answer its version\n");
        return 1;
    }
    std::free(reply);

    std::set<uint32_t> watched;
    for (int i = 1; i < argc; ++i) {
        const uint32_t window = uint32_t(std::strtoul(argv[i], nullptr, 0));
        CreateRequest create{0, 0, 0, xcb_generate_id(c), window, reportRawRectangles, {}};
        xcb_void_cookie_t cookie{send(c, createOpcode, false, create)};
        if (xcb_generic_error_t* failed = xcb_request_check(c, cookie)) {
            std::fprintf(stderr, "tarvo_damage_watch: cannot watch window 0x%x (error %d)\n", window,
                         failed->error_code);
            std::free(failed);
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
        if (type == notifyType) {
            const long long at = nowMs();
            NotifyEvent notify;
            std::memcpy(&notify, event, sizeof notify);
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
