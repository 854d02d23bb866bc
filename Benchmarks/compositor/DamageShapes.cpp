// A full-screen translucent (32-bit) window that draws into itself FPS times
// a second, each frame in a given shape, one request per rectangle (as an
// overlay's backing store sends one image per damaged rectangle), so that a
// compositor sees that damage and nothing else:
//
//   tarvo_damage_shapes SHAPE [FPS]
//
//   small          one 10x10 rectangle somewhere on the screen
//   scattered:N    N 10x10 rectangles anywhere on the screen
//   clustered:N    N 10x10 rectangles inside one 300x300 box
//   band:N         N 10x10 rectangles in one 20-pixel row across the screen
//   rows:N         N 10x10 rectangles anywhere across, each in a row of its
//                  own (the server keeps them as N rectangles, where
//                  scattered ones sharing rows are split into more)
//   full           the whole window
//
// Places change every frame (seeded, so runs are alike). Runs until killed.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s small|scattered:N|clustered:N|band:N|rows:N|full [FPS]\n", argv[0]);
        return 2;
    }
    const std::string shape = argv[1];
    const int fps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const auto colon = shape.find(':');
    const std::string kind = shape.substr(0, colon);
    const int count = colon == std::string::npos ? 1 : std::max(1, std::atoi(shape.c_str() + colon + 1));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_visualid_t visual = 0;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d)) {
        if (d.data->depth == 32 && xcb_depth_visuals_length(d.data) > 0)
            visual = xcb_depth_visuals_iterator(d.data).data->visual_id;
    }
    if (!visual) {
        std::fprintf(stderr, "no 32-bit visual\n");
        return 1;
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_colormap_t colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0, 0, 1, colormap};
    xcb_create_window(c, 32, window, screen->root, 0, 0, uint16_t(width), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t first = 0x40ffffff;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &first);

    std::mt19937 random(1);
    auto at = [&](int span) { return int(random() % uint32_t(std::max(1, span))); };
    std::vector<xcb_rectangle_t> rects;
    const auto interval = std::chrono::microseconds(1000000 / fps);
    auto next = std::chrono::steady_clock::now();
    for (uint32_t frame = 0;; ++frame) {
        rects.clear();
        if (kind == "full") {
            rects.push_back({0, 0, uint16_t(width), uint16_t(height)});
        } else {
            const int bandY = at(height - 20);
            const int boxX = at(width - 300), boxY = at(height - 300);
            for (int i = 0; i < count; ++i) {
                int x = at(width - 10), y = at(height - 10);
                if (kind == "clustered") {
                    x = boxX + at(290);
                    y = boxY + at(290);
                } else if (kind == "band") {
                    y = bandY + at(10);
                } else if (kind == "rows") {
                    const int slot = std::max(20, (height - 10) / count);
                    y = (i * slot) % std::max(1, height - 10);
                }
                rects.push_back({int16_t(x), int16_t(y), 10, 10});
            }
        }
        const uint32_t colour = (frame & 1) ? 0x40ffffff : 0x20808080;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        // One request a rectangle: the server's damage for a request of
        // several would be their bounding box.
        for (const xcb_rectangle_t& r : rects)
            xcb_poly_fill_rectangle(c, window, gc, 1, &r);
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 0;
        next += interval;
        std::this_thread::sleep_until(next);
    }
}
