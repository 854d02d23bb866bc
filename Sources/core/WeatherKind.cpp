/*
 * Maps weather kinds to their stored names, labels and effects, and reads them back from text. One
 * table serves the names, the labels and the list of cases. Two readers differ in strictness:
 * fromRawValue accepts only an exact stored name, while from searches a forecast symbol code for
 * known words and falls back to cloudy.
 */
#include "core/WeatherKind.h"

#include "core/StaticText.h"

namespace {

struct Row
{
    WeatherKind::Case value;
    const char16_t* raw;
    const char16_t* label;
};

// The rows must keep the order of the enum, because row() uses the case's number as the index:
// snow is 6 and must be the seventh row. The raw names are also what fromRawValue matches, so
// renaming one makes text stored under the old name unreadable.
constexpr Row rows[] = {
    {WeatherKind::clear, u"clear", u"Clear"},
    {WeatherKind::partlyCloudy, u"partlyCloudy", u"Partly cloudy"},
    {WeatherKind::cloudy, u"cloudy", u"Cloudy"},
    {WeatherKind::fog, u"fog", u"Fog"},
    {WeatherKind::rain, u"rain", u"Rain"},
    {WeatherKind::storm, u"storm", u"Thunder"},
    {WeatherKind::snow, u"snow", u"Snow"},
    {WeatherKind::sleet, u"sleet", u"Sleet"},
};

const Row& row(WeatherKind::Case c)
{
    return rows[int(c)];
}

} // namespace

QString WeatherKind::rawValue() const
{
    // staticText does not copy, which works because the table points at literals that live as long
    // as the program.
    return staticText(row(m_value).raw);
}

QString WeatherKind::label() const
{
    return staticText(row(m_value).label);
}

const QList<WeatherKind>& WeatherKind::allCases()
{
    static const QList<WeatherKind> cases = [] {
        QList<WeatherKind> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

std::optional<WeatherKind> WeatherKind::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        if (text == QStringView(r.raw))
            return WeatherKind(r.value);
    }
    return std::nullopt;
}

// Unknown text gives no value here, so a damaged record is not mistaken for cloudy weather.
std::optional<WeatherKind> WeatherKind::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}

EffectID WeatherKind::effect() const
{
    switch (m_value) {
    case clear:
        return EffectID::clear;
    case partlyCloudy:
    case cloudy:
        return EffectID::clouds;
    case fog:
        return EffectID::mist;
    case rain:
        return EffectID::rain;
    case storm:
        return EffectID::storm;
    case snow:
    case sleet:
        return EffectID::snow;
    }
    // Every case returns above; this covers a value outside the enum.
    return EffectID::clouds;
}

WeatherKind WeatherKind::from(const QString& symbolCode)
{
    const QString code = symbolCode.toLower();
    // Order matters: thunder wins over rain and snow, snow over rain, and
    // "partlycloudy" must be tested before "cloudy"; "fair" is partly cloudy.
    static const struct
    {
        const char16_t* text;
        Case kind;
    } tests[] = {
        {u"thunder", storm},
        {u"snow", snow},
        {u"sleet", sleet},
        {u"rain", rain},
        {u"fog", fog},
        {u"partlycloudy", partlyCloudy},
        {u"fair", partlyCloudy},
        {u"cloudy", cloudy},
        {u"clearsky", clear},
    };
    // The first hit wins: "heavyrainandthunder_day" is storm, although it also contains "rain".
    for (const auto& test : tests) {
        if (code.contains(QStringView(test.text)))
            return test.kind;
    }
    return cloudy;
}

bool WeatherKind::isNight(const QString& symbolCode, int hour)
{
    const QString code = symbolCode.toLower();
    if (code.endsWith(u"_night") || code.endsWith(u"_polartwilight"))
        return true;
    if (code.endsWith(u"_day"))
        return false;
    // Reached only without a known suffix; hour 6 is night, 7 and 19 are day, 20 is night.
    return hour < 7 || hour >= 20;
}
