#pragma once

#include <cstdlib>
#include <memory>

// Owns a reply (or error) xcb allocated with malloc; frees it when it goes.
struct X11ReplyFree
{
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using X11Reply = std::unique_ptr<T, X11ReplyFree>;
