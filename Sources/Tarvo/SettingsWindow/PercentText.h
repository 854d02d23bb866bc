#pragma once

#include <QString>

// The "55%" texts beside the 0 ... 1 sliders. A value outside 0 ... 1 (only
// a hand-edited settings file has one) shows as its nearest end; a value
// that is not a number shows as 0%.
class PercentText
{
public:
    PercentText() = delete;

    // The fraction dropped: 0.555 is 55%, 0.999 is 99%. A hair of tolerance
    // keeps binary fractions such as 0.29 (28.999... × 100) at 29%.
    static QString truncated(double value);
    // Rounded to the nearest percent, halves away from zero: 0.555 is 56%.
    static QString rounded(double value);
};
