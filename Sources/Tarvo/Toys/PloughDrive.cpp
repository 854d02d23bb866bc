#include "Tarvo/Toys/PloughDrive.h"

#include <algorithm>
#include <cmath>

namespace {

// Driving at 195 pt a second (0.6 to 8 s), hopping to its start at 680 pt a
// second (0.21 to 0.64 s) over an arc 0.28 of the way along, 10 % of the
// distance high plus 5 pt, at most 17 pt.
constexpr double kPointsPerSecond = 195;
constexpr double kShortestDrive = 0.6;
constexpr double kLongestDrive = 8;
constexpr double kHopPointsPerSecond = 680;
constexpr double kShortestHop = 0.21;
constexpr double kLongestHop = 0.64;
constexpr double kHopArcAt = 0.28;
constexpr double kHopArcShare = 0.1;
constexpr double kHopArcBase = 5;
constexpr double kHopArcHighest = 17;

} // namespace

double PloughDrive::driveSeconds(double dx)
{
    return std::clamp(std::abs(dx) / kPointsPerSecond, kShortestDrive, kLongestDrive);
}

double PloughDrive::hopSeconds(QPointF from, QPointF to)
{
    const QPointF hop = to - from;
    return std::clamp(std::hypot(hop.x(), hop.y()) / kHopPointsPerSecond, kShortestHop, kLongestHop);
}

KeyframeAnimation PloughDrive::animation(QPointF from, QPointF start, QPointF end, double hop, double drive)
{
    const double h = start.x() - from.x();
    const double total = hop + drive;
    KeyframeAnimation run(QStringLiteral("position"));
    const QPointF arcTop(from.x() + kHopArcAt * h,
                         from.y() + std::min(kHopArcShare * std::abs(h) + kHopArcBase, kHopArcHighest));
    run.setValues({from, arcTop, start, end});
    run.setKeyTimes({0, kHopArcAt * hop / total, hop / total, 1});
    run.setTimingFunctions({TimingFunction::easeOut(), TimingFunction::easeIn(), TimingFunction::linear()});
    run.setDuration(total);
    return run;
}
