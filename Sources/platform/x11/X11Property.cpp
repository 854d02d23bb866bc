/*
 * Decodes a property's raw bytes into 32-bit values or text, with an empty or fallback result when
 * the property is missing or has another format.
 */
#include "platform/x11/X11Property.h"

#include <algorithm>
#include <cstring>

std::vector<uint32_t> X11Property::values32() const
{
    std::vector<uint32_t> values;
    if (!exists || format != 32)
        return values;
    // Bytes short of a full value are dropped: 10 bytes give 2 values.
    values.resize(size_t(data.size()) / sizeof(uint32_t));
    // An empty property leaves both pointers null, which memcpy may not see.
    if (!values.empty())
        std::memcpy(values.data(), data.constData(), values.size() * sizeof(uint32_t));
    return values;
}

uint32_t X11Property::value32(uint32_t fallback) const
{
    // An existing property with fewer than four bytes also gives the fallback.
    if (!exists || format != 32 || data.size() < qsizetype(sizeof(uint32_t)))
        return fallback;
    uint32_t value = 0;
    std::memcpy(&value, data.constData(), sizeof(value));
    return value;
}

bool X11Property::contains32(uint32_t value) const
{
    const std::vector<uint32_t> values = values32();
    return std::find(values.begin(), values.end(), value) != values.end();
}

QString X11Property::text() const
{
    if (!exists || format != 8)
        return {};
    const qsizetype end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}
