// Loaded into a program with LD_PRELOAD by ../startup.sh: appends
// "<ms since the epoch> ask 0x<window>" to the file TARVO_MAP_LOG names each
// time the program asks the X server to map a window, then asks. Set beside
// tarvo_map_watch's MapNotify times it splits a window's start into the
// program's part (until it asks) and the window manager's (until the map).

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, xcb_window_t window)
{
    using Map = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t);
    static const Map next = reinterpret_cast<Map>(dlsym(RTLD_NEXT, "xcb_map_window"));
    if (const char* path = std::getenv("TARVO_MAP_LOG")) {
        using namespace std::chrono;
        const long long at = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        if (std::FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "%lld ask 0x%x\n", at, window);
            std::fclose(log);
        }
    }
    return next(c, window);
}
