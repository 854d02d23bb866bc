// The settings record as stored in the user's settings file: any bytes
// decode or are refused, and what decodes is written back the same.
#include "FuzzCheck.h"
#include "core/SettingsData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<SettingsData> record = SettingsData::decode(bytes);
    if (!record)
        return 0;
    const std::optional<QByteArray> again = record->encoded();
    TARVO_FUZZ_CHECK(again.has_value());
    const std::optional<SettingsData> reread = SettingsData::decode(*again);
    TARVO_FUZZ_CHECK(reread.has_value() && *reread == *record);
    return 0;
}
