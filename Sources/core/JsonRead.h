#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

// Strict readers for stored records: a value is taken only when it has the
// expected JSON type (no number for a Boolean, no text for a number).
namespace JsonRead {

// The document's top-level object; no value for anything else.
std::optional<QJsonObject> object(const QByteArray& json);

// The member under key, treating JSON null like a missing key.
std::optional<QJsonValue> member(const QJsonObject& object, const QString& key);

std::optional<double> number(const QJsonValue& value);
std::optional<bool> boolean(const QJsonValue& value);
std::optional<QString> string(const QJsonValue& value);
// A JSON number that is a whole value fitting 64 bits (25 and 25.0 alike).
std::optional<qint64> integer(const QJsonValue& value);
// A string holding a valid address.
std::optional<QUrl> url(const QJsonValue& value);

} // namespace JsonRead
