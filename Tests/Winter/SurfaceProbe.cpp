// Prints, in one short exchange with the X server, the monitors and where
// Tarvo's viewable windows stand (titled "Tarvo <Kind>", spaces dropped):
//   Monitor WxH+X+Y
//   Scene WxH+X+Y
//   Weather WxH+X+Y
//   Snow WxH+X+Y ...
// The screen-change test polls it while the server is busy rebuilding
// windows; every request is pipelined, so a poll costs a few round trips
// however many windows there are, not a few per window as the command-line
// tools do.
#include <xcb/randr.h>
#include "support/XcbReply.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = xcbAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = xcbAtom(c, "UTF8_STRING");

    auto monitorsCookie = xcb_randr_get_monitors(c, root, 1);

    // Two levels: top-level windows and the clients inside the window
    // manager's frames.
    std::vector<xcb_window_t> windows;
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (xcb_window_t w : level)
            cookies.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (auto cookie : cookies) {
            XcbReply tree(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.p));
        }
        windows.insert(windows.end(), next.begin(), next.end());
        level = std::move(next);
    }

    std::vector<xcb_get_property_cookie_t> names;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    std::vector<xcb_translate_coordinates_cookie_t> places;
    for (xcb_window_t w : windows) {
        names.push_back(xcb_get_property(c, 0, w, netName, utf8, 0, 64));
        attributes.push_back(xcb_get_window_attributes(c, w));
        geometries.push_back(xcb_get_geometry(c, w));
        places.push_back(xcb_translate_coordinates(c, w, root, 0, 0));
    }

    if (XcbReply monitors{xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr)}) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.p); it.rem; xcb_randr_monitor_info_next(&it))
            std::printf("Monitor %ux%u+%d+%d\n", it.data->width, it.data->height, it.data->x, it.data->y);
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        XcbReply name(xcb_get_property_reply(c, names[i], nullptr));
        XcbReply attrs(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        XcbReply geometry(xcb_get_geometry_reply(c, geometries[i], nullptr));
        XcbReply place(xcb_translate_coordinates_reply(c, places[i], nullptr));
        if (!name || !attrs || !geometry || !place)
            continue;
        const std::string title(static_cast<const char*>(xcb_get_property_value(name.p)),
                                size_t(xcb_get_property_value_length(name.p)));
        // "Tarvo Winter Ground" reports as "WinterGround".
        if (title.rfind("Tarvo ", 0) != 0 || title.size() == 6 || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        std::string kind;
        for (char ch : title.substr(6)) {
            if (ch != ' ')
                kind += ch;
        }
        std::printf("%s %ux%u+%d+%d\n", kind.c_str(), geometry->width, geometry->height, place->dst_x, place->dst_y);
    }
    xcb_disconnect(c);
    return 0;
}
