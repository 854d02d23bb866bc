#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// One window property as read from the server. A property that does not exist
// (or a window that has gone) reads as !exists.
struct X11Property
{
    bool exists = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    QByteArray data;

    // The values of a 32-bit property (CARDINAL, ATOM, WINDOW lists); empty
    // for any other format.
    std::vector<uint32_t> values32() const;
    // The first 32-bit value, or the fallback.
    uint32_t value32(uint32_t fallback = 0) const;
    bool contains32(uint32_t value) const;
    // An 8-bit text property (UTF8_STRING or STRING), cut at the first NUL.
    QString text() const;
};
