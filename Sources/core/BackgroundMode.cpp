/*
 * Ties background modes to their stored text through one table. Writing looks a row up by
 * position, reading searches the raw texts, and the case list is copied from the same rows.
 */
#include "core/BackgroundMode.h"

#include "core/StaticText.h"

namespace {

struct Row
{
    BackgroundMode::Case value;
    const char16_t* raw;
};

constexpr Row rows[] = {
    {BackgroundMode::scene, u"scene"},
    {BackgroundMode::desktop, u"desktop"},
};

// The case number is the index, so the rows must keep the enum's order; swapped rows would make
// desktop write "scene".
const Row& row(BackgroundMode::Case c)
{
    return rows[int(c)];
}

} // namespace

QString BackgroundMode::rawValue() const
{
    return staticText(row(m_value).raw);
}

const QList<BackgroundMode>& BackgroundMode::allCases()
{
    static const QList<BackgroundMode> cases = [] {
        QList<BackgroundMode> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

std::optional<BackgroundMode> BackgroundMode::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        if (text == QStringView(r.raw))
            return BackgroundMode(r.value);
    }
    return std::nullopt;
}

std::optional<BackgroundMode> BackgroundMode::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}
