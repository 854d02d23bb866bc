/*
 * Stores the night setting as text and works out how strong the vignette is at a given minute. The
 * texts come from a table indexed by case, whose order must match the enum; the strength comes
 * from two linear ramps in amount().
 */
#include "core/LateNightMode.h"

#include "core/StaticText.h"

#include <algorithm>
#include <cmath>

namespace {

struct Row
{
    LateNightMode::Case value;
    const char16_t* raw;
    const char16_t* title;
};

constexpr Row rows[] = {
    {LateNightMode::off, u"off", u"Off"},
    {LateNightMode::scheduled, u"scheduled", u"23:00–05:00"},
    {LateNightMode::always, u"always", u"Always"},
};

const Row& row(LateNightMode::Case c)
{
    return rows[int(c)];
}

} // namespace

QString LateNightMode::rawValue() const
{
    return staticText(row(m_value).raw);
}

QString LateNightMode::title() const
{
    return staticText(row(m_value).title);
}

const QList<LateNightMode>& LateNightMode::allCases()
{
    static const QList<LateNightMode> cases = [] {
        QList<LateNightMode> list;
        for (const Row& r : rows)
            list.append(r.value);
        return list;
    }();
    return cases;
}

std::optional<LateNightMode> LateNightMode::fromRawValue(const QString& text)
{
    for (const Row& r : rows) {
        if (text == QStringView(r.raw))
            return LateNightMode(r.value);
    }
    return std::nullopt;
}

std::optional<LateNightMode> LateNightMode::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}

double LateNightMode::amount(double minute) const
{
    switch (m_value) {
    case off:
        return 0.0;
    case always:
        return 1.0;
    case scheduled:
        break;
    }
    // Minutes since 23:00; fmod keeps the dividend's sign.
    const double sinceEleven = std::fmod(minute - 1380.0 + 1440.0, 1440.0);
    // At 23:15, minute 1395, 15 minutes have passed, so up is 0.5.
    const double up = sinceEleven / 30.0;
    // 390 minutes lead from 23:00 to 05:30. At 05:15, 375 have passed, so down is 0.5.
    const double down = (390.0 - sinceEleven) / 30.0;
    if (up < 1.0)
        return std::max(std::min(up, down), 0.0);
    // By day down is negative, -13 at noon, and the lower bound turns that into 0.
    if (down < 1.0)
        return std::max(down, 0.0);
    return 1.0;
}
