/*
 * Works out what to show from the settings, the forecast and the clock. The functions keep no
 * state, and the caller passes in the current time. Where a forecast is optional, each function
 * has its own answer for its absence.
 */
#include "core/ApplyMath.h"

#include <algorithm>
#include <cmath>

EffectID ApplyMath::activeEffect(const std::optional<EffectID>& pinned, const std::optional<WeatherSnapshot>& weather)
{
    if (pinned)
        return *pinned;
    if (weather)
        return weather->kind.effect();
    return EffectID::snow;
}

SceneVariant ApplyMath::activeVariant(bool autoDayNight, const std::optional<WeatherSnapshot>& weather,
                                      const QDateTime& localNow)
{
    if (!autoDayNight)
        return SceneVariant::day;
    if (weather)
        return weather->variant(localNow);
    const int hour = localNow.time().hour();
    return hour >= 7 && hour <= 19 ? SceneVariant::day : SceneVariant::night;
}

double ApplyMath::activeIntensity(double userIntensity, const std::optional<WeatherSnapshot>& weather)
{
    const double strength = weather ? weather->intensity() : noForecastStrength;
    // With no forecast and a user value of 0.5 this is (0.4 + 0.55) x 0.55 = 0.5225. At full
    // strength a user value of 1 gives 1.35, which the next line cuts to 1.
    const double v = (userIntensity * 0.8 + 0.55) * strength;
    return std::min(std::max(v, minIntensity), maxIntensity);
}

double ApplyMath::minuteOfDay(const QTime& time)
{
    // An invalid QTime reports -1 for each part, which would come out as about -61 minutes.
    if (!time.isValid())
        return 0.0;
    return time.hour() * 60.0 + time.minute() + time.second() / 60.0;
}

bool ApplyMath::isPreviewRunning(const std::optional<QDateTime>& previewUntil, const QDateTime& now)
{
    return previewUntil && *previewUntil > now;
}

double ApplyMath::nightAmount(LateNightMode mode, const QDateTime& localNow,
                              const std::optional<QDateTime>& previewUntil)
{
    if (isPreviewRunning(previewUntil, localNow))
        return 1.0;
    return mode.amount(minuteOfDay(localNow.time()));
}

double ApplyMath::roundCoordinate(double degrees)
{
    return std::round(degrees * 100.0) / 100.0;
}

bool ApplyMath::needsRefreshAfterWake(const std::optional<WeatherSnapshot>& weather, const QDateTime& now)
{
    // Compared in milliseconds, so 1200.5 seconds already counts as stale while exactly 1200 does
    // not.
    return weather && weather->fetchedAt.msecsTo(now) > staleForecastSeconds * 1000;
}
