#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// An xcb reply, freed when it goes out of scope. For the small X probes the
// display tests run beside the application.
template <typename T>
struct XcbReply
{
    T* p = nullptr;
    explicit XcbReply(T* reply) : p(reply) {}
    ~XcbReply() { std::free(p); }
    XcbReply(const XcbReply&) = delete;
    XcbReply& operator=(const XcbReply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Interns an atom (one round trip); XCB_ATOM_NONE on failure.
inline xcb_atom_t xcbAtom(xcb_connection_t* c, const char* name)
{
    XcbReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}
