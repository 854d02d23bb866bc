#include "core/ReferenceDate.h"

#include <cmath>

namespace ReferenceDate {

double secondsSince(const QDateTime& date)
{
    if (!date.isValid())
        return 0.0;
    return double(date.toMSecsSinceEpoch() - epochOffsetMSecs) / 1000.0;
}

std::optional<QDateTime> fromSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double msecs = std::round(seconds * 1000.0);
    // About 31,700 years either way: well inside qint64 and the years
    // QDateTime represents, and below 2^41 seconds, where a double still
    // holds a count of seconds to the millisecond, so that every date read
    // is written back (secondsSince) as the same number.
    constexpr double limit = 1.0e15;
    if (std::fabs(msecs) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs) + epochOffsetMSecs, Qt::UTC);
}

} // namespace ReferenceDate
