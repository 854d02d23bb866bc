/*
 * Checks the rules that turn settings, a forecast and a moment into an effect, a day or night
 * variant, an intensity and a late-night amount, plus coordinate rounding and the refresh after
 * waking. Most tests walk a table of cases and build a forecast just for rows that ask for one, so
 * "no forecast" stays apart from a forecast of zeros. Times start from one fixed day, so the real
 * clock has no influence.
 */
#include "core/ApplyMath.h"

#include <gtest/gtest.h>

namespace {

WeatherSnapshot forecastOf(WeatherKind kind, bool isNight = false, double precipitation = 0.0, double wind = 0.0)
{
    WeatherSnapshot s;
    s.kind = kind;
    s.isNight = isNight;
    s.precipitation = precipitation;
    s.windSpeed = wind;
    s.fetchedAt = QDateTime(QDate(2026, 12, 16), QTime(11, 0));
    return s;
}

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second));
}

TEST(ApplyMath, ActiveEffect)
{
    struct Case
    {
        std::optional<EffectID> pinned;
        std::optional<WeatherKind> kind;
        EffectID expected;
    };
    // A pinned effect beats the forecast: leaves stay even in a storm. Without a pin the weather
    // kind decides, and with neither the result is snow.
    const Case cases[] = {
        {std::nullopt, std::nullopt, EffectID::snow},
        {EffectID::rain, std::nullopt, EffectID::rain},
        {EffectID::leaves, WeatherKind::storm, EffectID::leaves},
        {std::nullopt, WeatherKind::sleet, EffectID::snow},
        {std::nullopt, WeatherKind::fog, EffectID::mist},
        {std::nullopt, WeatherKind::partlyCloudy, EffectID::clouds},
        {std::nullopt, WeatherKind::clear, EffectID::clear},
    };
    for (const Case& c : cases) {
        std::optional<WeatherSnapshot> weather;
        if (c.kind)
            weather = forecastOf(*c.kind);
        EXPECT_EQ(ApplyMath::activeEffect(c.pinned, weather), c.expected)
            << (c.pinned ? qPrintable(c.pinned->rawValue()) : "-") << " / "
            << (c.kind ? qPrintable(c.kind->rawValue()) : "-");
    }
}

TEST(ApplyMath, DayAndNight)
{
    struct Case
    {
        bool autoDayNight;
        std::optional<bool> forecastSaysNight; // no value: no forecast
        int hour;
        int minute;
        SceneVariant expected;
    };
    // By the clock, day runs from 07:00 up to but not including 20:00. A forecast can force night
    // at noon, but isNight false does not force day at 22:00. With autoDayNight off it is day,
    // even at 02:00 under a night forecast.
    const Case cases[] = {
        {true, std::nullopt, 6, 59, SceneVariant::night},
        {true, std::nullopt, 7, 0, SceneVariant::day},
        {true, std::nullopt, 19, 59, SceneVariant::day},
        {true, std::nullopt, 20, 0, SceneVariant::night},
        {true, std::nullopt, 0, 0, SceneVariant::night},
        {true, false, 22, 0, SceneVariant::night}, // the forecast's rule falls back to the clock
        {true, false, 12, 0, SceneVariant::day},
        {true, true, 12, 0, SceneVariant::night},
        {false, std::nullopt, 23, 0, SceneVariant::day},
        {false, true, 2, 0, SceneVariant::day},
    };
    for (const Case& c : cases) {
        std::optional<WeatherSnapshot> weather;
        // Asks whether a value is present, not what it is, so a row holding false still gets a
        // forecast.
        if (c.forecastSaysNight)
            weather = forecastOf(WeatherKind::cloudy, *c.forecastSaysNight);
        EXPECT_EQ(ApplyMath::activeVariant(c.autoDayNight, weather, at(c.hour, c.minute)), c.expected)
            << c.hour << ":" << c.minute << " auto " << c.autoDayNight;
    }
}

TEST(ApplyMath, Intensity)
{
    struct Case
    {
        double user;
        std::optional<double> precipitation; // no value: no forecast
        double wind;
        double expected;
    };
    // The setting becomes user x 0.8 + 0.55, is multiplied by a weather factor and ends between
    // 0.12 and 1. For -0.5 that is 0.15 x 0.55 = 0.0825, raised to 0.12. In the last row, wind
    // lifts the dry factor from 0.28 to 0.38: 0.95 x 0.38 = 0.361.
    const Case cases[] = {
        {0.6, std::nullopt, 0, 0.5665},       // (0.6 x 0.8 + 0.55) x 0.55
        {1.0, 4.0, 0, 1.0},                   // 1.35 capped
        {0.0, 0.0, 0, 0.154},                 // 0.55 x 0.28
        {-0.5, std::nullopt, 0, 0.12},        // a hand-edited record: raised to the floor
        {0.5, 0.0, 2.2, (0.5 * 0.8 + 0.55) * 0.38},
    };
    for (const Case& c : cases) {
        std::optional<WeatherSnapshot> weather;
        if (c.precipitation)
            weather = forecastOf(WeatherKind::rain, false, *c.precipitation, c.wind);
        EXPECT_NEAR(ApplyMath::activeIntensity(c.user, weather), c.expected, 1e-9) << c.user;
    }
}

TEST(ApplyMath, NightAmount)
{
    const QDateTime noon = at(12, 0);
    struct Case
    {
        LateNightMode mode;
        QDateTime now;
        std::optional<QDateTime> previewUntil;
        double expected;
    };
    // On the schedule the amount climbs from 0 at 23:00 over 30 minutes, and is at half again at
    // 05:15. A running preview gives 1 even with the mode off, but its end must be strictly later
    // than now.
    const Case cases[] = {
        {LateNightMode::scheduled, at(23, 15), std::nullopt, 0.5},
        {LateNightMode::scheduled, at(23, 15, 30), std::nullopt, 15.5 / 30.0}, // seconds count
        {LateNightMode::scheduled, at(23, 0), std::nullopt, 0.0},
        {LateNightMode::scheduled, at(3, 0), std::nullopt, 1.0},
        {LateNightMode::scheduled, at(5, 15), std::nullopt, 0.5},
        {LateNightMode::off, at(3, 0), std::nullopt, 0.0},
        {LateNightMode::always, noon, std::nullopt, 1.0},
        {LateNightMode::off, noon, noon.addSecs(10), 1.0},  // preview running
        {LateNightMode::off, noon, noon.addSecs(-1), 0.0},  // one second after its end
        {LateNightMode::off, noon, noon, 0.0},              // its end is not later than now
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ApplyMath::nightAmount(c.mode, c.now, c.previewUntil), c.expected, 1e-9)
            << qPrintable(c.now.toString()) << " " << qPrintable(c.mode.rawValue());
}

TEST(ApplyMath, CoordinatesRoundToTwoDecimalsHalvesAwayFromZero)
{
    // 0.125 is exact in binary, so this is a true half: 12.5 hundredths become 13, where rounding
    // halves to even would give 0.12.
    EXPECT_DOUBLE_EQ(ApplyMath::roundCoordinate(0.125), 0.13);
    EXPECT_DOUBLE_EQ(ApplyMath::roundCoordinate(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(ApplyMath::roundCoordinate(59.9139), 59.91);
    EXPECT_DOUBLE_EQ(ApplyMath::roundCoordinate(10.7522), 10.75);
}

TEST(ApplyMath, WakeRefreshOnlyForAStaleForecast)
{
    const QDateTime now = at(12, 0);
    auto fetched = [&](int secondsAgo) {
        WeatherSnapshot s = forecastOf(WeatherKind::snow);
        s.fetchedAt = now.addSecs(-secondsAgo);
        return std::optional<WeatherSnapshot>(s);
    };
    // An age of exactly 1200 seconds still counts as fresh. With no forecast there is nothing
    // stale, so waking asks for no refresh.
    EXPECT_FALSE(ApplyMath::needsRefreshAfterWake(fetched(1200), now));
    EXPECT_TRUE(ApplyMath::needsRefreshAfterWake(fetched(1201), now));
    EXPECT_FALSE(ApplyMath::needsRefreshAfterWake(std::nullopt, now));
}

} // namespace
