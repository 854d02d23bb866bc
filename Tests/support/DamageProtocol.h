#pragma once

// The X server's DAMAGE extension, as far as watching a window from outside
// needs it: its three requests and its one event, written out from the
// protocol's description so that only libxcb is needed (no xcb-damage).
// Used by the display tests and by Benchmarks/damagewatch.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace DamageProtocol {

inline xcb_extension_t extension = {"DAMAGE", 0};

// Every rectangle drawn, reported on its own.
constexpr uint8_t reportRawRectangles = 0;

struct NotifyEvent
{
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

namespace detail {

struct QueryVersionRequest
{
    uint8_t major;
    uint8_t minor;
    uint16_t length;
    uint32_t clientMajor;
    uint32_t clientMinor;
};

struct CreateRequest
{
    uint8_t major;
    uint8_t minor;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

// Sends one request of the extension; `request` starts with the 4-byte
// header, which libxcb fills in.
template <typename Request> unsigned int send(xcb_connection_t* c, uint8_t opcode, bool hasReply, Request& request)
{
    const xcb_protocol_request_t protocol = {1, &extension, opcode, uint8_t(hasReply ? 0 : 1)};
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(Request);
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
}

} // namespace detail

// The event type DamageNotify arrives as on `c`, once the extension has
// said which version it speaks (it answers nothing before); none when the
// display has no DAMAGE.
inline std::optional<uint8_t> begin(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &extension);
    if (!present || !present->present)
        return std::nullopt;
    detail::QueryVersionRequest version{0, 0, 0, 1, 1};
    void* reply = xcb_wait_for_reply(c, detail::send(c, 0, true, version), nullptr);
    if (!reply)
        return std::nullopt;
    std::free(reply);
    return uint8_t(present->first_event);
}

// Asks for every rectangle drawn into `window`; the X error code when the
// server refuses (0 when it does not).
inline uint8_t watch(xcb_connection_t* c, xcb_window_t window)
{
    detail::CreateRequest create{0, 0, 0, xcb_generate_id(c), window, reportRawRectangles, {}};
    const xcb_void_cookie_t cookie{detail::send(c, 1, false, create)};
    xcb_generic_error_t* failed = xcb_request_check(c, cookie);
    if (!failed)
        return 0;
    const uint8_t code = failed->error_code;
    std::free(failed);
    return code;
}

inline NotifyEvent notify(const xcb_generic_event_t* event)
{
    NotifyEvent notify;
    std::memcpy(&notify, event, sizeof notify);
    return notify;
}

} // namespace DamageProtocol
