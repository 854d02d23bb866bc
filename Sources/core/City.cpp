/*
 * Builds a city's text id, writes the city as JSON and reads it back. Reading runs from bytes to a
 * JSON object to checked fields, and the first step that fails ends it with no value. Writing to
 * bytes goes through JsonWriter, which keeps the key order given here.
 */
#include "core/City.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/UnicodeText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The shortest decimal that reads back as the same double, a whole value
// keeping ".0": 60 -> "60.0", 40.4168 -> "40.4168".
QString coordinateText(double value)
{
    // Room for every double written out in full: 309 whole digits for the
    // largest, 324 decimals for the smallest.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    // to_chars adds no terminating zero, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Fixed notation gives "60" for 60, hence the added ".0". Infinity and NaN have no point
    // either and must not get one.
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString City::id() const
{
    return name + u'|' + coordinateText(latitude) + u'|' + coordinateText(longitude);
}

QJsonObject City::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("latitude"), latitude},
        {QStringLiteral("longitude"), longitude},
    };
}

std::optional<QByteArray> City::encoded() const
{
    // JsonWriter would write such a number as null, which fromJson() then refuses, so the record
    // is rejected before it is written.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    return JsonWriter()
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("subtitle"), subtitle)
        .add(QStringLiteral("latitude"), latitude)
        .add(QStringLiteral("longitude"), longitude)
        .bytes();
}

std::optional<City> City::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    const auto name = string(object.value(QStringLiteral("name")));
    const auto subtitle = string(object.value(QStringLiteral("subtitle")));
    const auto latitude = number(object.value(QStringLiteral("latitude")));
    const auto longitude = number(object.value(QStringLiteral("longitude")));
    if (!name || !subtitle || !latitude || !longitude)
        return std::nullopt;
    return City{*name, *subtitle, *latitude, *longitude};
}

std::optional<City> City::decode(const QByteArray& json)
{
    const auto object = JsonRead::object(json);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

// The subtitle counts here but is not part of id(), so two unequal cities can share an id.
// Coordinates compare exactly, without a tolerance.
bool operator==(const City& a, const City& b)
{
    return UnicodeText::canonicallyEqual(a.name, b.name) && UnicodeText::canonicallyEqual(a.subtitle, b.subtitle)
        && a.latitude == b.latitude && a.longitude == b.longitude;
}
