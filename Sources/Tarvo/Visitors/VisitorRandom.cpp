/*
 * Turns unit values into whole numbers within a closed range, and supplies the shared source
 * backed by Qt's global generator.
 */
#include "Tarvo/Visitors/VisitorRandom.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

int VisitorRandom::integer(int low, int high)
{
    // For 2 to 5, a unit of 0.99 gives 2 + 3 = 5; exactly 1.0 gives 6, which the clamp brings back
    // to 5.
    const int value = low + int(std::floor(unit() * double(high - low + 1)));
    return std::clamp(value, low, high);
}

namespace {

class SystemRandom final : public VisitorRandom
{
public:
    double unit() override { return QRandomGenerator::global()->generateDouble(); }
};

} // namespace

VisitorRandom& VisitorRandom::system()
{
    static SystemRandom random;
    return random;
}
