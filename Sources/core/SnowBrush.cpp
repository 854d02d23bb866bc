/*
 * Keeps track of snow missing from columns of equal width and lets it grow back with time. sweep
 * and plough store a cut per column, with a loss from 0 (whole) to 1 (bare) and a time, and return
 * fragments for the snow they took. loss works out the regrowth when asked, so no periodic update
 * is needed.
 */
#include "core/SnowBrush.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A full cut is down to 0.5 after half of regrowthSeconds. A cut timed in the future does not
// regrow yet, which is how plough keeps its columns bare for ploughDelay.
double SnowBrush::loss(int64_t column, double now) const
{
    const auto it = m_cuts.find(column);
    if (it == m_cuts.end())
        return 0.0;
    return std::max(0.0, it->second.loss - std::max(0.0, now - it->second.time) / regrowthSeconds);
}

double SnowBrush::remaining(double x, double now) const
{
    if (m_cuts.empty())
        return 1.0;
    // Losses belong to column centres, hence the shift by half a column. At x = 2 * columnWidth, a
    // is 1.5, so columns 1 and 2 weigh half each.
    const double a = x / columnWidth - 0.5;
    const double fi = std::floor(a);
    const double f = a - fi;
    const auto i = int64_t(fi);
    return 1.0 - (1.0 - f) * loss(i, now) - f * loss(i + 1, now);
}

bool SnowBrush::isWhole(double now) const
{
    for (const auto& [column, cut] : m_cuts) {
        if (loss(column, now) > 0.0)
            return false;
    }
    return true;
}

double SnowBrush::roundedEnd(double distance, double run)
{
    double t = distance / run;
    // Zero over zero lands here. The test must precede clamp, which lets a NaN through.
    if (std::isnan(t))
        return 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double r = std::sqrt((2.0 - t) * t);
    return std::isnan(r) ? 0.0 : r;
}

std::vector<SnowBrush::Fragment> SnowBrush::sweep(Point from, Point to, std::pair<double, double> within,
                                                  double height, double now,
                                                  const std::function<double(double)>& profile)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double d2 = dx * dx + dy * dy;
    // Ends a stroke of no length, which would divide by zero below; in this negated form it
    // catches NaN as well.
    if (!(d2 > 0))
        return {};
    if (!(std::min(from.y, to.y) < height + radius && std::max(from.y, to.y) > -radius))
        return {};
    const double lo = std::max(within.first, std::min(from.x, to.x) - radius);
    const double hi = std::min(within.second, std::max(from.x, to.x) + radius);
    if (hi < lo)
        return {};
    std::vector<Fragment> fragments;
    const auto first = int64_t(std::ceil(lo / columnWidth - 0.5));
    const auto last = int64_t(std::floor(hi / columnWidth - 0.5));
    for (int64_t i = first; i <= last; ++i) {
        const double xc = (double(i) + 0.5) * columnWidth;
        const double l = loss(i, now);
        const double h = profile(xc) * height;
        const double depth = (1.0 - l) * h;
        if (!(depth > smallestCut))
            continue;
        const double yc = depth / 2.0;
        const double t = std::clamp((dx * (xc - from.x) + dy * (yc - from.y)) / d2, 0.0, 1.0);
        const double dist = std::hypot(xc - from.x - dx * t, yc - from.y - dy * t);
        if (dist >= radius)
            continue;
        const double s = (1.0 - dist / radius) * strength;
        double removed = depth;
        if (s < 1.0) {
            removed = depth * s;
            if (removed <= smallestCut)
                continue;
        }
        // Loss is a share of the full height h, not of the depth left. With l 0.5 and h 10,
        // removing 2 of the remaining 5 stores 0.7, and regrowth starts afresh from there.
        m_cuts[i] = Cut{std::min(1.0, l + removed / h), now};
        fragments.push_back(Fragment{Point{xc, yc}, removed});
    }
    return fragments;
}

std::vector<SnowBrush::Fragment> SnowBrush::plough(double a, double b, double now)
{
    std::vector<Fragment> fragments;
    const auto first = int64_t(std::floor(std::min(a, b) / columnWidth));
    const auto last = int64_t(std::floor(std::max(a, b) / columnWidth));
    for (int64_t i = first; i <= last; ++i) {
        // No height is known here, so the fragment carries the share of snow left and not a height
        // as in sweep.
        const double r = 1.0 - loss(i, now);
        if (r > 0.1)
            fragments.push_back(Fragment{Point{(double(i) + 0.5) * columnWidth, 0.0}, r});
        m_cuts[i] = Cut{1.0, now + ploughDelay};
    }
    return fragments;
}

std::pair<double, double> SnowBrush::ploughTravel(double x, std::pair<double, double> within)
{
    const auto [lo, hi] = within;
    const double start = std::clamp(x, lo, hi);
    // Heads for the farther end, and for hi on a tie: within 0 to 100, 30 travels to 100 and 70 to
    // 0.
    const double end = (start - lo <= hi - start) ? hi : lo;
    return {start, end};
}

std::optional<size_t> SnowBrush::lowerLedge(Point from, const std::vector<Rect>& candidates)
{
    std::optional<size_t> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < candidates.size(); ++k) {
        const Rect& r = candidates[k];
        const double toLeft = r.minX() - from.x;
        const double distance = toLeft >= 0 ? toLeft : std::max(0.0, from.x - r.maxX());
        const double drop = from.y - r.midY();
        if (distance > 130 || drop < 22)
            continue;
        // Sideways distance costs more than depth: 50 across and 30 down scores 110 and loses to
        // 100 straight down. Equal scores keep the earlier candidate.
        const double score = 1.6 * distance + drop;
        if (score < bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}
