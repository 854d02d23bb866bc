// The forecast cache file ("weather.json"): any bytes decode or are refused,
// and what decodes is written back the same.
#include "FuzzCheck.h"
#include "core/WeatherSnapshot.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<WeatherSnapshot> snapshot = WeatherSnapshot::decode(bytes);
    if (!snapshot)
        return 0;
    (void)snapshot->temperatureText();
    const std::optional<QByteArray> again = snapshot->encoded();
    TARVO_FUZZ_CHECK(again.has_value());
    const std::optional<WeatherSnapshot> reread = WeatherSnapshot::decode(*again);
    TARVO_FUZZ_CHECK(reread.has_value() && *reread == *snapshot);
    return 0;
}
