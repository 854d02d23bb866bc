#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// A place whose forecast the user follows.
struct City
{
    QString name;
    QString subtitle;
    double latitude = 0.0;
    double longitude = 0.0;

    // "name|latitude|longitude", each coordinate in the shortest form that reads
    // back as the same double, a whole value keeping ".0" (Oslo|60.0|11.0).
    QString id() const;

    // The keys "name", "subtitle", "latitude", "longitude".
    QJsonObject toJson() const;
    // No value when a coordinate is not finite.
    std::optional<QByteArray> encoded() const;
    // Every key required, of its JSON type; unknown keys are ignored.
    static std::optional<City> fromJson(const QJsonObject& object);
    static std::optional<City> decode(const QByteArray& json);

    // Texts compare as Unicode text (canonically equivalent forms are equal).
    friend bool operator==(const City& a, const City& b);
};
