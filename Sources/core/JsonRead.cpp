/*
 * Turns loosely typed JSON into optionals, so that callers can read several fields first and test
 * them together. Qt's own conversions return a default such as 0 or an empty string on a type
 * mismatch, which would look like real data; the type tests here prevent that.
 */
#include "core/JsonRead.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

namespace JsonRead {

std::optional<QJsonObject> object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonValue> member(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> string(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // QJsonValue keeps integers that fit 64 bits exactly; toInteger() refuses
    // fractions and out-of-range values.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    // The sentinel comes back for a refused number but also for a genuine -2^63, so the double
    // decides: 2.5 differs from the sentinel and gives no value, while -2^63 matches it and is
    // returned.
    const qint64 whole = value.toInteger(sentinel);
    if (whole == sentinel) {
        const double d = value.toDouble();
        if (d != double(sentinel))
            return std::nullopt;
    }
    return whole;
}

std::optional<QUrl> url(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text that Qt's default tolerant mode would try to repair.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace JsonRead
