/*
 * Derives display values from one weather reading and converts the reading to and from JSON.
 * toJson builds an object, while encoded writes bytes through JsonWriter and first refuses numbers
 * that JSON cannot hold. decode parses bytes and passes the object to fromJson, which accepts a
 * record only as a whole. The key names are repeated in toJson, encoded and fromJson, and have to
 * change together.
 */
#include "core/WeatherSnapshot.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/ReferenceDate.h"
#include "core/UnicodeText.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

// Precipitation picks a step and wind adds up to 0.2, a limit reached at a wind speed of 4.4. For
// example, precipitation 0.3 gives 0.48, wind 3.3 adds 0.15, and the result is 0.63. Heavy
// precipitation already gives 1.0, so wind changes nothing there.
double WeatherSnapshot::intensity() const
{
    double base = 1.0;
    if (precipitation < 0.05)
        base = 0.28;
    else if (precipitation < 0.4)
        base = 0.48;
    else if (precipitation < 1.5)
        base = 0.68;
    else if (precipitation < 4.0)
        base = 0.84;
    const double wind = windSpeed / 22.0;
    // Zero, negative and NaN wind all fail this test and add nothing.
    if (wind > 0.0)
        base += std::min(wind, 0.2);
    return std::min(base, 1.0);
}

// The stored flag can only force night. When it is false the local hour of `now` still decides, so
// a reading taken by day turns to night at 20:00. The hours match those in WeatherKind::isNight.
SceneVariant WeatherSnapshot::variant(const QDateTime& now) const
{
    if (isNight)
        return SceneVariant::night;
    const int hour = now.toLocalTime().time().hour();
    return hour >= 7 && hour < 20 ? SceneVariant::day : SceneVariant::night;
}

QString WeatherSnapshot::temperatureText() const
{
    // llround is unspecified for values it cannot represent.
    if (!std::isfinite(temperatureC) || std::fabs(temperatureC) >= 9.0e18)
        return QStringLiteral("--°");
    // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3. Going through an integer also
    // makes -0.4 show as 0 without a minus sign.
    return QString::number(std::llround(temperatureC)) + u'°';
}

QJsonObject WeatherSnapshot::toJson() const
{
    QJsonArray hours;
    for (const HourlyForecast& hour : hourly)
        hours.append(hour.toJson());
    return QJsonObject{
        {QStringLiteral("cityName"), cityName},
        {QStringLiteral("latitude"), latitude},
        {QStringLiteral("longitude"), longitude},
        {QStringLiteral("temperatureC"), temperatureC},
        {QStringLiteral("symbolCode"), symbolCode},
        {QStringLiteral("kind"), kind.rawValue()},
        {QStringLiteral("windSpeed"), windSpeed},
        {QStringLiteral("precipitation"), precipitation},
        {QStringLiteral("fetchedAt"), ReferenceDate::secondsSince(fetchedAt)},
        {QStringLiteral("isNight"), isNight},
        {QStringLiteral("hourly"), hours},
    };
}

std::optional<QByteArray> WeatherSnapshot::encoded() const
{
    // JSON has no form for NaN or infinity, so a single such value makes the whole encoding fail
    // rather than leave a gap.
    for (double value : {latitude, longitude, temperatureC, windSpeed, precipitation}) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    QList<QByteArray> hours;
    hours.reserve(hourly.size());
    for (const HourlyForecast& hour : hourly) {
        // An hour that cannot be encoded also fails the whole snapshot, so the list is never
        // silently shortened.
        const auto text = hour.encoded();
        if (!text)
            return std::nullopt;
        hours.append(*text);
    }
    // The hours are already JSON text, which is why they go in through addRaw; adding them as a
    // string would quote them.
    return JsonWriter()
        .add(QStringLiteral("cityName"), cityName)
        .add(QStringLiteral("latitude"), latitude)
        .add(QStringLiteral("longitude"), longitude)
        .add(QStringLiteral("temperatureC"), temperatureC)
        .add(QStringLiteral("symbolCode"), symbolCode)
        .add(QStringLiteral("kind"), kind.rawValue())
        .add(QStringLiteral("windSpeed"), windSpeed)
        .add(QStringLiteral("precipitation"), precipitation)
        .add(QStringLiteral("fetchedAt"), ReferenceDate::secondsSince(fetchedAt))
        .add(QStringLiteral("isNight"), isNight)
        .addRaw(QStringLiteral("hourly"), JsonWriter::arrayText(hours))
        .bytes();
}

std::optional<WeatherSnapshot> WeatherSnapshot::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    const auto cityName = string(object.value(QStringLiteral("cityName")));
    const auto latitude = number(object.value(QStringLiteral("latitude")));
    const auto longitude = number(object.value(QStringLiteral("longitude")));
    const auto temperature = number(object.value(QStringLiteral("temperatureC")));
    const auto code = string(object.value(QStringLiteral("symbolCode")));
    const auto kind = WeatherKind::fromJson(object.value(QStringLiteral("kind")));
    const auto wind = number(object.value(QStringLiteral("windSpeed")));
    const auto precipitation = number(object.value(QStringLiteral("precipitation")));
    const auto fetchedSeconds = number(object.value(QStringLiteral("fetchedAt")));
    const auto night = boolean(object.value(QStringLiteral("isNight")));
    // A missing key yields an undefined value, which fails the array test below; an empty array
    // passes and gives a snapshot without hours.
    const QJsonValue hours = object.value(QStringLiteral("hourly"));
    if (!cityName || !latitude || !longitude || !temperature || !code || !kind || !wind || !precipitation
        || !fetchedSeconds || !night || !hours.isArray())
        return std::nullopt;
    // The conversion can fail even for a number that was read, and the record is then refused.
    const auto fetchedAt = ReferenceDate::fromSeconds(*fetchedSeconds);
    if (!fetchedAt)
        return std::nullopt;

    // The values are matched to the fields by position. Several neighbours are plain doubles, so
    // swapping latitude and longitude here, or reordering the struct, would still compile.
    WeatherSnapshot snapshot{*cityName, *latitude, *longitude, *temperature, *code, *kind,
                             *wind,     *precipitation, *fetchedAt, *night, {}};
    const QJsonArray array = hours.toArray();
    snapshot.hourly.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One element that is not an object, or not a readable hour, rejects the snapshot instead
        // of being skipped.
        if (!element.isObject())
            return std::nullopt;
        const auto hour = HourlyForecast::fromJson(element.toObject());
        if (!hour)
            return std::nullopt;
        snapshot.hourly.append(*hour);
    }
    return snapshot;
}

std::optional<WeatherSnapshot> WeatherSnapshot::decode(const QByteArray& json)
{
    const auto object = JsonRead::object(json);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

// The two texts match across composed and decomposed accents, while numbers must be exactly equal.
// A snapshot holding a NaN is therefore unequal even to itself.
bool operator==(const WeatherSnapshot& a, const WeatherSnapshot& b)
{
    return UnicodeText::canonicallyEqual(a.cityName, b.cityName) && a.latitude == b.latitude
        && a.longitude == b.longitude && a.temperatureC == b.temperatureC
        && UnicodeText::canonicallyEqual(a.symbolCode, b.symbolCode) && a.kind == b.kind
        && a.windSpeed == b.windSpeed && a.precipitation == b.precipitation && a.fetchedAt == b.fetchedAt
        && a.isNight == b.isNight && a.hourly == b.hourly;
}
