/*
 * Derives integers from unit() and provides one shared source that draws on Qt's global generator.
 */
#include "core/RandomSource.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

int RandomSource::integer(int low, int high)
{
    // unit() may return exactly 1: for 1 to 6 that gives 7, which the clamp brings back to 6.
    const int value = low + int(std::floor(unit() * double(high - low + 1)));
    return std::clamp(value, low, high);
}

namespace {

class SystemRandom final : public RandomSource
{
public:
    double unit() override
    {
        // Dividing by the largest value keeps both 0 and 1 reachable.
        return double(QRandomGenerator::global()->generate()) / double(std::numeric_limits<quint32>::max());
    }
};

} // namespace

RandomSource& RandomSource::system()
{
    static SystemRandom random;
    return random;
}
