/*
 * Writes one forecast hour as JSON and reads it back, with the time as seconds from a reference
 * date and the kind as its identifier. decode() parses the bytes and leaves the field checks to
 * fromJson(), which returns either a complete hour or nothing.
 */
#include "core/HourlyForecast.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/ReferenceDate.h"
#include "core/UnicodeText.h"

#include <cmath>

QJsonObject HourlyForecast::toJson() const
{
    // QJsonObject sorts its keys, so this form has another key order than encoded(), which keeps
    // the order of its add() calls.
    return QJsonObject{
        {QStringLiteral("time"), ReferenceDate::secondsSince(time)},
        {QStringLiteral("temperatureC"), temperatureC},
        {QStringLiteral("symbolCode"), symbolCode},
        {QStringLiteral("kind"), kind.rawValue()},
        {QStringLiteral("precipitation"), precipitation},
    };
}

std::optional<QByteArray> HourlyForecast::encoded() const
{
    // Non-finite values would come out as null and then fail to load, since fromJson() insists on
    // numbers. The time is not part of this check.
    if (!std::isfinite(temperatureC) || !std::isfinite(precipitation))
        return std::nullopt;
    return JsonWriter()
        .add(QStringLiteral("time"), ReferenceDate::secondsSince(time))
        .add(QStringLiteral("temperatureC"), temperatureC)
        .add(QStringLiteral("symbolCode"), symbolCode)
        .add(QStringLiteral("kind"), kind.rawValue())
        .add(QStringLiteral("precipitation"), precipitation)
        .bytes();
}

std::optional<HourlyForecast> HourlyForecast::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    const auto seconds = number(object.value(QStringLiteral("time")));
    const auto temperature = number(object.value(QStringLiteral("temperatureC")));
    const auto code = string(object.value(QStringLiteral("symbolCode")));
    const auto kind = WeatherKind::fromJson(object.value(QStringLiteral("kind")));
    const auto precipitation = number(object.value(QStringLiteral("precipitation")));
    if (!seconds || !temperature || !code || !kind || !precipitation)
        return std::nullopt;
    // A number of the right type may still not convert to a date, so this second check follows the
    // one for the fields.
    const auto time = ReferenceDate::fromSeconds(*seconds);
    if (!time)
        return std::nullopt;
    return HourlyForecast{*time, *temperature, *code, *kind, *precipitation};
}

std::optional<HourlyForecast> HourlyForecast::decode(const QByteArray& json)
{
    const auto object = JsonRead::object(json);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

// Times are equal when they denote the same instant, even if their time zones differ. The numbers
// must match exactly.
bool operator==(const HourlyForecast& a, const HourlyForecast& b)
{
    return a.time == b.time && a.temperatureC == b.temperatureC
        && UnicodeText::canonicallyEqual(a.symbolCode, b.symbolCode) && a.kind == b.kind
        && a.precipitation == b.precipitation;
}
