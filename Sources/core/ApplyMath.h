#pragma once

#include "core/EffectID.h"
#include "core/LateNightMode.h"
#include "core/SceneVariant.h"
#include "core/WeatherSnapshot.h"

#include <QDateTime>
#include <QTime>

#include <optional>

// The values every apply derives from the settings, the forecast and the
// clock. Pure functions of their arguments; times are local wall-clock times.
class ApplyMath
{
public:
    ApplyMath() = delete;

    // Without a forecast the effect strength and the drift take these.
    static constexpr double noForecastStrength = 0.55;
    static constexpr double noForecastWind = 2.0;
    static constexpr double minIntensity = 0.12;
    static constexpr double maxIntensity = 1.0;
    // A forecast older than this is fetched again after a wake.
    static constexpr qint64 staleForecastSeconds = 1200;

    // The pinned effect, else the forecast kind's, else snow.
    static EffectID activeEffect(const std::optional<EffectID>& pinned, const std::optional<WeatherSnapshot>& weather);

    // Day when automatic day and night is off; else the forecast's rule; else
    // day from 07:00 to 19:59.
    static SceneVariant activeVariant(bool autoDayNight, const std::optional<WeatherSnapshot>& weather,
                                      const QDateTime& localNow);

    // (user x 0.8 + 0.55) x the forecast's strength, kept within 0.12 ... 1.
    static double activeIntensity(double userIntensity, const std::optional<WeatherSnapshot>& weather);

    // Minutes since midnight, seconds included as a fraction.
    static double minuteOfDay(const QTime& time);

    // 1 while a preview runs (its end later than now), else the mode's ramp.
    static double nightAmount(LateNightMode mode, const QDateTime& localNow,
                              const std::optional<QDateTime>& previewUntil);

    static bool isPreviewRunning(const std::optional<QDateTime>& previewUntil, const QDateTime& now);

    // The user's own wish, the desktop's reduced animations or power saving.
    static bool motionReduced(bool userSetting, bool systemReduceMotion, bool lowPower)
    {
        return userSetting || systemReduceMotion || lowPower;
    }

    // Two decimals, halves away from zero.
    static double roundCoordinate(double degrees);

    // After a wake: only a forecast shown and fetched strictly more than
    // staleForecastSeconds ago is fetched again.
    static bool needsRefreshAfterWake(const std::optional<WeatherSnapshot>& weather, const QDateTime& now);
};
