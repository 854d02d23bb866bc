#include "Tarvo/Toys/ToyLanding.h"

#include <algorithm>
#include <cmath>

namespace {

// A fall as long as from this height takes a second (0.13 to 0.53 s), a
// bounce of 8 % of the drop (5 to 11 pt) and a second one a quarter as
// high, the bounces over in 0.28 s.
constexpr double kFallHeightPerSecondSquared = 1200;
constexpr double kShortestFall = 0.13;
constexpr double kLongestFall = 0.53;
constexpr double kBounceShare = 0.08;
constexpr double kSmallestBounce = 5;
constexpr double kLargestBounce = 11;
constexpr double kSecondBounceShare = 0.24;
constexpr double kFirstBounceUp = 0.09;
constexpr double kFirstBounceDown = 0.18;
constexpr double kSecondBounceUp = 0.23;
constexpr double kBouncesLength = 0.28;

} // namespace

KeyframeAnimation ToyLanding::animation(QPointF from, QPointF to)
{
    const double drop = std::abs(from.y() - to.y());
    const double fall = std::clamp(std::sqrt(drop / kFallHeightPerSecondSquared), kShortestFall, kLongestFall);
    const double bounce = std::clamp(kBounceShare * drop, kSmallestBounce, kLargestBounce);
    const double total = fall + kBouncesLength;
    KeyframeAnimation landing(QStringLiteral("position"));
    landing.setValues({from, to, QPointF(to.x(), to.y() + bounce), to, QPointF(to.x(), to.y() + kSecondBounceShare * bounce),
                       to});
    landing.setKeyTimes({0, fall / total, (fall + kFirstBounceUp) / total, (fall + kFirstBounceDown) / total,
                         (fall + kSecondBounceUp) / total, 1});
    landing.setTimingFunctions({TimingFunction::easeIn(), TimingFunction::easeOut(), TimingFunction::easeIn(),
                                TimingFunction::easeOut(), TimingFunction::easeIn()});
    landing.setDuration(total);
    return landing;
}
