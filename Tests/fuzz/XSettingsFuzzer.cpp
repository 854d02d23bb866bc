// The XSETTINGS property any client on the display may write: any bytes give
// a value or none.
#include "Tarvo/App/XSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray property(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)XSettings::integer(property, QByteArrayLiteral("Gtk/EnableAnimations"));
    (void)XSettings::integer(property, QByteArrayLiteral("Net/ThemeName"));
    return 0;
}
