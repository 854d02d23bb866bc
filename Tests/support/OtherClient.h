#pragma once

// Another program on the test display: a connection of its own, so what it
// does reaches us as the X server reports it, not through Qt.
#include <xcb/xcb.h>

#include <cstdlib>

class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_black = screen->black_pixel;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // Left alone by the window manager, so only the events it asked for come.
    // Off screen unless placed: other tests share the display and read it.
    xcb_window_t createOverrideRedirect(xcb_window_t parent = XCB_WINDOW_NONE, int16_t x = -100, int16_t y = -100,
        uint16_t width = 10, uint16_t height = 10)
    {
        const xcb_window_t id = xcb_generate_id(m_connection);
        const uint32_t values[] = {m_black, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, parent == XCB_WINDOW_NONE ? m_root : parent, x, y,
            width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return id;
    }

    // Waits until the server has carried out every request sent so far.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    uint32_t m_black = 0;
};

