#include "core/JsonWriter.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

JsonWriter& JsonWriter::add(const QString& key, const QJsonValue& value)
{
    return addRaw(key, valueText(value));
}

JsonWriter& JsonWriter::addRaw(const QString& key, const QByteArray& json)
{
    if (!m_body.isEmpty())
        m_body += ',';
    m_body += valueText(key);
    m_body += ':';
    m_body += json;
    return *this;
}

QByteArray JsonWriter::bytes() const
{
    return '{' + m_body + '}';
}

QByteArray JsonWriter::valueText(const QJsonValue& value)
{
    // Scalars are written directly: going through a QJsonDocument for each one
    // costs more than the rest of a settings write.
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::String:
        return stringText(value.toString());
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QByteArrayLiteral("null");
}

QByteArray JsonWriter::numberText(double value)
{
    // JSON has no form for NaN or infinities; callers refuse them first.
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // Whole values that a double holds exactly are written as integers (25, not 25.0).
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (value == std::trunc(value) && std::fabs(value) <= exactLimit)
        return QByteArray::number(qint64(value));
    // The shortest text that reads back as the same double.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray JsonWriter::stringText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[uchar(c) >> 4];
                out += hex[uchar(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

QByteArray JsonWriter::arrayText(const QList<QByteArray>& elements)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ',';
        text += elements[i];
    }
    text += ']';
    return text;
}
