#pragma once

#include "core/WeatherSnapshot.h"

#include <QString>

#include <optional>

// The last good forecast on disk ("weather.json" in the application's data
// folder), so a forecast can be shown while offline.
class WeatherCache
{
public:
    WeatherCache() = delete;

    static QString filePath();

    // Writes atomically: a reader never sees half a file, and a snapshot that
    // cannot be encoded or written leaves the previous file as it was.
    // A failure is logged (tarvo.weather); the result is for tests.
    static bool save(const WeatherSnapshot& snapshot);
    static bool save(const WeatherSnapshot& snapshot, const QString& path);

    // No value when the file is missing or does not decode in full.
    static std::optional<WeatherSnapshot> load();
    static std::optional<WeatherSnapshot> load(const QString& path);
};
