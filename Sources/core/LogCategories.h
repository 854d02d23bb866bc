#pragma once

#include <QLoggingCategory>

// Where Tarvo reports what went wrong: one category per subsystem, a warning
// on every failure path and nothing at all in normal running. Turn one up
// with QT_LOGGING_RULES, e.g. "tarvo.weather.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // "tarvo.settings"
Q_DECLARE_LOGGING_CATEGORY(lcWallpaper) // "tarvo.wallpaper"
Q_DECLARE_LOGGING_CATEGORY(lcWeather) // "tarvo.weather"
Q_DECLARE_LOGGING_CATEGORY(lcX11) // "tarvo.x11"
Q_DECLARE_LOGGING_CATEGORY(lcSound) // "tarvo.sound"
Q_DECLARE_LOGGING_CATEGORY(lcServices) // "tarvo.services": the promotion feed
