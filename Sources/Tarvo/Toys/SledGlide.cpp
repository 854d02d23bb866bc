#include "Tarvo/Toys/SledGlide.h"

#include <algorithm>
#include <cmath>

namespace {

// The picture's size, the screen width it is drawn full size on, and how far
// beyond the screen's edges a crossing starts and ends.
constexpr QSizeF kSize(86, 46);
constexpr double kFullSizeScreen = 350;
constexpr double kOffside = 56;
// Where it stands when motion is reduced: a share of the width, at least
// its full-size distance from the left, at most past the middle.
constexpr double kParkedX = 186;
constexpr double kParkedMinShare = 0.22;
constexpr double kParkedMaxShare = 0.54;
// Its glide across: a pause, the crossing (seconds per 185 pt of screen,
// 112 pt of run-up, 4 to 14 s), and a rest before the next one.
constexpr double kStartPause = 1.7;
constexpr double kRestAfter = 6;
constexpr double kRunUp = 112;
constexpr double kPointsPerSecond = 185;
constexpr double kShortestCrossing = 4;
constexpr double kLongestCrossing = 14;

} // namespace

QSizeF SledGlide::pictureSize()
{
    return kSize;
}

double SledGlide::scale(double width)
{
    return std::min(width / kFullSizeScreen, 1.0);
}

double SledGlide::offsideX()
{
    return -kOffside;
}

double SledGlide::parkedX(double width)
{
    return std::min(kParkedMaxShare * width, std::max(kParkedX * scale(width), kParkedMinShare * width));
}

KeyframeAnimation SledGlide::animation(double width, double elapsed, double layerTime)
{
    const double travel = std::clamp((width + kRunUp) / kPointsPerSecond, kShortestCrossing, kLongestCrossing);
    const double moveEnd = kStartPause + travel;
    const double cycle = moveEnd + kRestAfter;
    KeyframeAnimation animation(QStringLiteral("position.x"));
    animation.setValues({-kOffside, -kOffside, width + kOffside, width + kOffside});
    animation.setKeyTimes({0, kStartPause / cycle, moveEnd / cycle, 1});
    animation.setDuration(cycle);
    animation.setRepeatCount(Animation::Forever);
    // Started where the cycle stands, so a relayout does not jump the sled.
    animation.setBeginTime(layerTime - std::fmod(elapsed, cycle));
    return animation;
}
