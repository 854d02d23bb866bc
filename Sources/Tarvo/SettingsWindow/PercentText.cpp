/*
 * Clamps a fraction to 0 ... 1, scales it to percent and drops or rounds the rest before making
 * the text.
 */
#include "Tarvo/SettingsWindow/PercentText.h"

#include <algorithm>
#include <cmath>

namespace {

double clampedPercent(double value)
{
    // Caught first because std::clamp would pass NaN through.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0) * 100.0;
}

QString text(double percent)
{
    return QString::number(int(percent)) + QLatin1Char('%');
}

} // namespace

QString PercentText::truncated(double value)
{
    return text(std::floor(clampedPercent(value) + 1e-9));
}

QString PercentText::rounded(double value)
{
    return text(std::round(clampedPercent(value)));
}
