/*
 * Looks up a category's texts in one table, and walks the same table to list the categories or to
 * find one by its raw text. The enum value is the row index, so the rows must keep the order of
 * SceneCategory::Case.
 */
#include "core/SceneCategory.h"

#include "core/StaticText.h"

namespace {

struct Row
{
    SceneCategory::Case value;
    const char16_t* raw;
    const char16_t* title;
};

constexpr Row rows[] = {
    {SceneCategory::snow, u"snow", u"Snow"},
    {SceneCategory::rain, u"rain", u"Rain"},
    {SceneCategory::storm, u"storm", u"Storm"},
    {SceneCategory::calm, u"calm", u"Calm"},
    {SceneCategory::mystic, u"mystic", u"Mystic"},
    {SceneCategory::autumn, u"autumn", u"Autumn"},
    {SceneCategory::spring, u"spring", u"Spring"},
};

const Row& row(SceneCategory::Case c)
{
    return rows[int(c)];
}

} // namespace

QString SceneCategory::rawValue() const
{
    return staticText(row(m_value).raw);
}

QString SceneCategory::title() const
{
    return staticText(row(m_value).title);
}

const QList<SceneCategory>& SceneCategory::allCases()
{
    // Built on the first call, in table order, and shared by later ones.
    static const QList<SceneCategory> cases = [] {
        QList<SceneCategory> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

std::optional<SceneCategory> SceneCategory::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        // The match is exact: "snow" is found, "Snow" is not.
        if (text == QStringView(r.raw))
            return SceneCategory(r.value);
    }
    return std::nullopt;
}
