#pragma once

#include <QDateTime>

#include <optional>

// Stored dates are seconds since 2001-01-01 00:00:00 UTC (not the Unix epoch),
// fractions allowed. QDateTime keeps milliseconds, so a finer stored fraction is
// rounded to the nearest millisecond on reading.
namespace ReferenceDate {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
inline constexpr qint64 epochOffsetMSecs = 978307200000;

// Seconds since the reference date; an invalid date gives 0.
double secondsSince(const QDateTime& date);

// The instant, in UTC; no value for a non-finite number or one more than
// about 31,700 years from the reference date (beyond that a count of seconds
// no longer holds whole milliseconds).
std::optional<QDateTime> fromSeconds(double seconds);

} // namespace ReferenceDate
