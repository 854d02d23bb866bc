#include "core/LogCategories.h"

// Warnings and above by default: the information and debug messages stay
// quiet unless asked for.
Q_LOGGING_CATEGORY(lcSettings, "tarvo.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWallpaper, "tarvo.wallpaper", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWeather, "tarvo.weather", QtWarningMsg)
Q_LOGGING_CATEGORY(lcX11, "tarvo.x11", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSound, "tarvo.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServices, "tarvo.services", QtWarningMsg)
