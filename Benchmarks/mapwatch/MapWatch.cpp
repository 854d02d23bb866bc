// Prints a line the moment a window is mapped on the display, from the X
// server's MapNotify events, so that a start-up benchmark times the map
// itself and not a poll of it:
//
//   <ms since the epoch> map <window> <override-redirect 0|1> <width>x<height> <pid or 0> "<WM_NAME>"
//
// Windows made directly on the root are watched from the root's
// substructure; so is every new top-level window itself, so that a window
// the window manager maps inside its frame is reported when it is mapped,
// not only when the frame is. The time is taken when the event is read,
// before anything is asked about the window. The first line, "ready", says
// the watch is in place. Runs until killed.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void watch(xcb_connection_t* c, xcb_window_t window)
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

std::string property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 256), nullptr);
    std::string value;
    if (reply && xcb_get_property_value_length(reply) > 0)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

} // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tarvo_map_watch: no display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == root) {
                watch(c, created->window);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const long long at = nowMs();
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // A window's own map arrives twice when it is a child of the
            // root (from the root and from itself): once is enough.
            if (mapped->event == root || mapped->event == mapped->window) {
                const bool fromRoot = mapped->event == root;
                xcb_query_tree_reply_t* tree =
                    xcb_query_tree_reply(c, xcb_query_tree(c, mapped->window), nullptr);
                const bool onRoot = tree && tree->parent == root;
                std::free(tree);
                if (fromRoot || !onRoot) {
                    xcb_get_geometry_reply_t* geometry =
                        xcb_get_geometry_reply(c, xcb_get_geometry(c, mapped->window), nullptr);
                    const std::string pid = property(c, mapped->window, pidAtom, XCB_ATOM_CARDINAL);
                    std::string name = property(c, mapped->window, netName, utf8);
                    if (name.empty())
                        name = property(c, mapped->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
                    for (char& ch : name) {
                        if (ch == '"' || ch == '\n')
                            ch = ' ';
                    }
                    std::printf("%lld map 0x%x %d %dx%d %u \"%s\"\n", at, mapped->window,
                                mapped->override_redirect ? 1 : 0, geometry ? geometry->width : 0,
                                geometry ? geometry->height : 0,
                                pid.size() >= 4 ? *reinterpret_cast<const uint32_t*>(pid.data()) : 0u, name.c_str());
                    std::fflush(stdout);
                    std::free(geometry);
                }
            }
        }
        std::free(event);
    }
    return 0;
}
