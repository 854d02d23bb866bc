// A small X client for the desktop matrix, in two modes.
//
//   desktop-probe stack
//     Prints every viewable child of the root, bottom to top, one per line:
//       <position> <or|managed> <W>x<H>+<X>+<Y> <name>
//     where the name is that of the client inside it (a window manager's
//     frame), or the window's own, or "-".
//
//   desktop-probe compositor
//     Prints "yes" when some client owns _NET_WM_CM_S0, else "no".
//
//   desktop-probe opacity
//     Prints every viewable child of the root, bottom to top, one per line:
//       <frame opacity> <client opacity> <name>
//     the _NET_WM_WINDOW_OPACITY of the root's child (a manager's frame) and
//     of the client inside it, as fractions 0...1, or "-" where it is unset.
//
//   desktop-probe window NAME X Y W H [fullscreen]
//     Maps an ordinary window filled with magenta (#ff00ff) and prints
//     "mapped <id>" once it is viewable, then "press X Y" and "release X Y"
//     (window coordinates) for every button it receives, until killed.
#include "support/XcbReply.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string windowName(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netName, xcb_atom_t utf8)
{
    XcbReply net(xcb_get_property_reply(c, xcb_get_property(c, 0, w, netName, utf8, 0, 64), nullptr));
    if (net && xcb_get_property_value_length(net.p) > 0)
        return {static_cast<const char*>(xcb_get_property_value(net.p)), size_t(xcb_get_property_value_length(net.p))};
    XcbReply plain(xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr));
    if (plain && xcb_get_property_value_length(plain.p) > 0)
        return {static_cast<const char*>(xcb_get_property_value(plain.p)),
            size_t(xcb_get_property_value_length(plain.p))};
    return {};
}

// The client inside a window manager's frame (the nearest descendant with
// WM_STATE), or else the window itself.
xcb_window_t clientWithin(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState)
{
    std::vector<xcb_window_t> level{w};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t window : level) {
            XcbReply tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.p));
        }
        for (xcb_window_t window : next) {
            XcbReply state(xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 1), nullptr));
            if (state && state->type == wmState)
                return window;
        }
        level = std::move(next);
    }
    return w;
}

std::string nameWithin(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netName, xcb_atom_t utf8, xcb_atom_t wmState)
{
    return windowName(c, clientWithin(c, w, wmState), netName, utf8);
}

// A window's _NET_WM_WINDOW_OPACITY as a fraction, or "-".
std::string opacityOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t opacity)
{
    XcbReply reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, opacity, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.p) != 4)
        return "-";
    const uint32_t value = *static_cast<const uint32_t*>(xcb_get_property_value(reply.p));
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", double(value) / double(0xFFFFFFFFu));
    return text;
}

// Calls `visit(place, window, attributes)` for every viewable child of the
// root, bottom to top; false when the root's children could not be read.
template<typename Visit>
bool forEachViewable(xcb_connection_t* c, xcb_window_t root, Visit visit)
{
    XcbReply tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    const int count = xcb_query_tree_children_length(tree.p);
    for (int i = 0; i < count; ++i) {
        XcbReply attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            visit(i, children[i], *attributes.p);
    }
    return true;
}

int printStacking(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t netName = xcbAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = xcbAtom(c, "UTF8_STRING");
    const xcb_atom_t wmState = xcbAtom(c, "WM_STATE");
    const bool read = forEachViewable(c, root, [&](int place, xcb_window_t window, const xcb_get_window_attributes_reply_t& attributes) {
        XcbReply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            return;
        std::string name = nameWithin(c, window, netName, utf8, wmState);
        for (char& ch : name) {
            if (ch == '\n')
                ch = ' ';
        }
        std::printf("%d %s %ux%u+%d+%d %s\n", place, attributes.override_redirect ? "or" : "managed", geometry->width,
            geometry->height, geometry->x, geometry->y, name.empty() ? "-" : name.c_str());
    });
    return read ? 0 : 2;
}

int printOpacity(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t netName = xcbAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = xcbAtom(c, "UTF8_STRING");
    const xcb_atom_t wmState = xcbAtom(c, "WM_STATE");
    const xcb_atom_t opacity = xcbAtom(c, "_NET_WM_WINDOW_OPACITY");
    const bool read = forEachViewable(c, root, [&](int, xcb_window_t window, const xcb_get_window_attributes_reply_t&) {
        const xcb_window_t client = clientWithin(c, window, wmState);
        const std::string name = windowName(c, client, netName, utf8);
        std::printf("%s %s %s\n", opacityOf(c, window, opacity).c_str(), opacityOf(c, client, opacity).c_str(),
            name.empty() ? "-" : name.c_str());
    });
    return read ? 0 : 2;
}

int runWindow(xcb_connection_t* c, xcb_screen_t* screen, int argc, char** argv)
{
    if (argc < 7)
        return 2;
    const std::string name = argv[2];
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const int width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    const bool fullscreen = argc > 7 && std::strcmp(argv[7], "fullscreen") == 0;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0xff00ff,
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
            | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), uint16_t(width),
        uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t netName = xcbAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = xcbAtom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netName, utf8, 8, uint32_t(name.size()), name.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(name.size()), name.data());
    const char wmClass[] = "desktop-probe\0DesktopProbe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
        wmClass);
    // Placed where asked (a program position), as a tiling manager may still
    // ignore.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    hints[3] = uint32_t(width);
    hints[4] = uint32_t(height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
        hints);
    if (fullscreen) {
        const xcb_atom_t state = xcbAtom(c, "_NET_WM_STATE");
        const xcb_atom_t full = xcbAtom(c, "_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 1, &full);
    }
    xcb_map_window(c, window);
    xcb_flush(c);

    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & ~0x80) {
        case XCB_EXPOSE:
            if (!announced) {
                announced = true;
                std::printf("mapped %u\n", window);
            }
            break;
        case XCB_BUTTON_PRESS: {
            auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            std::printf("press %d %d\n", press->event_x, press->event_y);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
            std::printf("release %d %d\n", release->event_x, release->event_y);
            break;
        }
        default:
            break;
        }
        std::fflush(stdout);
        std::free(event);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    int status = 2;
    if (argc >= 2 && std::strcmp(argv[1], "stack") == 0)
        status = printStacking(c, screen->root);
    else if (argc >= 2 && std::strcmp(argv[1], "compositor") == 0) {
        XcbReply owner(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, xcbAtom(c, "_NET_WM_CM_S0")), nullptr));
        std::printf("%s\n", owner && owner->owner != XCB_WINDOW_NONE ? "yes" : "no");
        status = 0;
    } else if (argc >= 2 && std::strcmp(argv[1], "opacity") == 0)
        status = printOpacity(c, screen->root);
    else if (argc >= 2 && std::strcmp(argv[1], "window") == 0)
        status = runWindow(c, screen, argc, argv);
    else
        std::fprintf(stderr, "usage: desktop-probe stack | compositor | opacity | window NAME X Y W H [fullscreen]\n");
    xcb_disconnect(c);
    return status;
}
