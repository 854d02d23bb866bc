/*
 * Keeps the stored text, the display texts and the forecast flag of the effects in one table. The
 * accessors go from case to row by position; parsing goes the other way, by searching the raw
 * texts. A new effect therefore needs an enum case and a row at the same place.
 */
#include "core/EffectID.h"

#include "core/StaticText.h"

namespace {

struct Row
{
    // Read by the case list and the parser, whereas row() goes by position alone, so both must
    // agree.
    EffectID::Case value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* symbolName;
    bool isWeatherDriven;
    const char16_t* shortDescription;
};

// The raw text ends up in JSON, so changing one makes records that hold the old text unreadable;
// the title and description are not parsed back here.
constexpr Row rows[] = {
    {EffectID::snow, u"snow", u"Snow", u"snowflake", true, u"Quiet flakes that settle on whatever they touch."},
    {EffectID::rain, u"rain", u"Rain", u"cloud.rain", true, u"Soft rain, running down the glass."},
    {EffectID::storm, u"storm", u"Storm", u"cloud.bolt.rain", true, u"Rain, wind and the occasional distant flash."},
    {EffectID::mist, u"mist", u"Mist", u"cloud.fog", true, u"Low cloud drifting through the trees."},
    {EffectID::leaves, u"leaves", u"Leaves", u"leaf", false, u"Autumn turning over in the wind."},
    {EffectID::petals, u"petals", u"Petals", u"camera.macro", false, u"Blossom on a warm evening."},
    {EffectID::fireflies, u"fireflies", u"Fireflies", u"sparkles", false, u"Small lights looking for each other."},
    {EffectID::clouds, u"clouds", u"Clouds", u"cloud", true, u"Slow weather crossing a wide sky."},
    {EffectID::clear, u"clear", u"Clear", u"sun.max", true, u"Nothing falling. Just light."},
};

const Row& row(EffectID::Case c)
{
    return rows[int(c)];
}

} // namespace

QString EffectID::rawValue() const
{
    return staticText(row(m_value).raw);
}

QString EffectID::title() const
{
    return staticText(row(m_value).title);
}

QString EffectID::symbolName() const
{
    return staticText(row(m_value).symbolName);
}

bool EffectID::isWeatherDriven() const
{
    return row(m_value).isWeatherDriven;
}

QString EffectID::shortDescription() const
{
    return staticText(row(m_value).shortDescription);
}

// Filled on the first call and kept for the rest of the run, so the returned reference stays
// valid. The order is that of the table.
const QList<EffectID>& EffectID::allCases()
{
    static const QList<EffectID> cases = [] {
        QList<EffectID> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

// The match is exact and case-sensitive: "Snow" gives no value.
std::optional<EffectID> EffectID::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        if (text == QStringView(r.raw))
            return EffectID(r.value);
    }
    return std::nullopt;
}

std::optional<EffectID> EffectID::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}
