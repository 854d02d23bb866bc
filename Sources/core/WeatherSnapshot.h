#pragma once

#include "core/HourlyForecast.h"
#include "core/SceneVariant.h"
#include "core/WeatherKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One fetched forecast, as the application keeps, caches and stores it.
struct WeatherSnapshot
{
    QString cityName;
    double latitude = 0.0;
    double longitude = 0.0;
    double temperatureC = 0.0;
    QString symbolCode; // of the coming hour
    WeatherKind kind = WeatherKind::cloudy;
    double windSpeed = 0.0;     // metres per second
    double precipitation = 0.0; // millimetres in the coming hour
    QDateTime fetchedAt;
    bool isNight = false;
    QList<HourlyForecast> hourly; // in time order

    // The weather's share of the effect strength, 0.28 to 1.0, from the
    // precipitation and the wind.
    double intensity() const;
    // Night when the forecast says so, else by the local hour of now
    // (day from 07:00 to 19:59).
    SceneVariant variant(const QDateTime& now) const;
    // The whole-degree temperature with a degree sign ("22°", "-1°"); a
    // temperature that is not finite or out of range gives "--°".
    QString temperatureText() const;

    // The eleven keys "cityName" ... "hourly", in declaration order.
    QJsonObject toJson() const;
    // No value when any number is not finite.
    std::optional<QByteArray> encoded() const;
    // Every key required, of its JSON type; a bad hourly element fails it all.
    static std::optional<WeatherSnapshot> fromJson(const QJsonObject& object);
    static std::optional<WeatherSnapshot> decode(const QByteArray& json);

    friend bool operator==(const WeatherSnapshot& a, const WeatherSnapshot& b);
};
