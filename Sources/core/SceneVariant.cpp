/*
 * Turns the day and night forms of a scene into their text identifiers and back by way of one
 * table, so that writing, listing and parsing cannot disagree.
 */
#include "core/SceneVariant.h"

#include "core/StaticText.h"

namespace {

struct Row
{
    SceneVariant::Case value;
    const char16_t* raw;
};

constexpr Row rows[] = {
    {SceneVariant::day, u"day"},
    {SceneVariant::night, u"night"},
};

// The enum value is the index, so the table must hold one row per case in the order the enum
// declares them.
const Row& row(SceneVariant::Case c)
{
    return rows[int(c)];
}

} // namespace

QString SceneVariant::rawValue() const
{
    return staticText(row(m_value).raw);
}

const QList<SceneVariant>& SceneVariant::allCases()
{
    static const QList<SceneVariant> cases = [] {
        QList<SceneVariant> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

std::optional<SceneVariant> SceneVariant::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        if (text == QStringView(r.raw))
            return SceneVariant(r.value);
    }
    return std::nullopt;
}

std::optional<SceneVariant> SceneVariant::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}
