// A window property as any X client may set it: the first two bytes choose the
// type and the format, the rest is the data.
#include "FuzzCheck.h"
#include "platform/x11/X11Property.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    X11Property property;
    property.exists = true;
    property.type = data[0] & 1 ? XCB_ATOM_STRING : XCB_ATOM_CARDINAL;
    property.format = data[1];
    property.data = QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const std::vector<uint32_t> values = property.values32();
    TARVO_FUZZ_CHECK(values.size() <= size_t(property.data.size()) / 4);
    if (!values.empty())
        TARVO_FUZZ_CHECK(property.value32() == values.front() && property.contains32(values.back()));
    (void)property.text();
    return 0;
}
