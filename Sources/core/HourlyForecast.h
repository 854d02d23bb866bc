#pragma once

#include "core/WeatherKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One hour of a forecast.
struct HourlyForecast
{
    QDateTime time; // start of the hour
    double temperatureC = 0.0;
    QString symbolCode;
    WeatherKind kind = WeatherKind::cloudy;
    double precipitation = 0.0; // millimetres in the hour

    const QDateTime& id() const { return time; }

    // The keys "time" (seconds since 2001-01-01 UTC), "temperatureC",
    // "symbolCode", "kind", "precipitation".
    QJsonObject toJson() const;
    std::optional<QByteArray> encoded() const; // no value for a non-finite number
    // Every key required, of its JSON type; "kind" an exact identifier.
    static std::optional<HourlyForecast> fromJson(const QJsonObject& object);
    static std::optional<HourlyForecast> decode(const QByteArray& json);

    friend bool operator==(const HourlyForecast& a, const HourlyForecast& b);
};
