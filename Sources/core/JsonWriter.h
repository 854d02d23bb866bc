#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// Writes one compact JSON object with its keys in the order they are added.
// (QJsonDocument sorts object keys; stored records keep their own order.)
class JsonWriter
{
public:
    // A scalar, array or object value (nested QJsonObjects come out sorted).
    JsonWriter& add(const QString& key, const QJsonValue& value);
    // An already written JSON text, inserted as it is.
    JsonWriter& addRaw(const QString& key, const QByteArray& json);

    QByteArray bytes() const;

    // One JSON value as compact text.
    static QByteArray valueText(const QJsonValue& value);
    // A finite number in the shortest form that reads back as the same double.
    static QByteArray numberText(double value);
    static QByteArray stringText(const QString& text);
    // A JSON array of already written elements.
    static QByteArray arrayText(const QList<QByteArray>& elements);

private:
    QByteArray m_body;
};
