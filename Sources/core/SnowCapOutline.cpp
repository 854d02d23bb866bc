/*
 * Samples each segment of a cap from left to right and turns every raised stretch into one closed
 * polygon. The height at a sample is the band height times the wave, the end taper of a window cap
 * and what the brush has left. profile gives the wave and taper without the brush, so a change to
 * either must be made there and in build alike.
 */
#include "core/SnowCapOutline.h"

#include "core/SnowBrush.h"
#include "core/SnowCap.h"

#include <algorithm>
#include <cmath>

// The sines add at most 0.1 either way, so the result stays within 0.8 to 1.0 and a mound never
// rises above its band.
double SnowCapOutline::wave(double localX)
{
    return 0.9 + 0.06 * std::sin(localX / 19.0) + 0.04 * std::sin(localX / 8.5);
}

double SnowCapOutline::profile(uint32_t capId, double originX, const Rect& segment, double localX)
{
    double p = wave(localX);
    if (capId != 0) {
        const double x = localX + originX;
        p *= SnowBrush::roundedEnd(std::min(x - segment.minX(), segment.maxX() - x),
                                   std::min(segment.width() / 2.0, 15.0));
    }
    return p;
}

std::vector<std::vector<Point>> SnowCapOutline::build(const SnowCap& cap, const SnowBrush* brush, double now)
{
    std::vector<std::vector<Point>> pieces;
    const double ox = cap.originX;
    const double oy = cap.edgeY;
    for (const Rect& s : cap.segments) {
        // The walk below ends when x reaches maxX, which a NaN or infinite edge could prevent.
        if (!std::isfinite(s.minX()) || !std::isfinite(s.maxX()) || !std::isfinite(s.minY()))
            continue;
        const double base = s.minY() + 1.0;
        const double height = std::max(s.maxY() - base, 2.0);
        const double threshold = base + 0.7;
        // On a segment narrower than 30 pt the two tapers meet in the middle: 20 pt of width gives
        // 10 pt each.
        const double run = std::min(s.width() / 2.0, 15.0);
        std::vector<Point> open;
        bool wasRaised = false;
        double x = s.minX();
        while (true) {
            const double local = x - ox;
            const double remaining = brush ? brush->remaining(local, now) : 1.0;
            double p = wave(local);
            if (cap.id != 0)
                p *= SnowBrush::roundedEnd(std::min(x - s.minX(), s.maxX() - x), run);
            const double y = base + remaining * p * height;
            const bool raised = y > threshold;
            if (raised) {
                // A mound opens on the base line one step back, but not before the segment's
                // start.
                if (open.empty())
                    open.push_back(Point{std::max(s.minX(), x - 3.0) - ox, base - oy});
                open.push_back(Point{x - ox, y - oy});
            } else if (wasRaised) {
                open.push_back(Point{x - ox, base - oy});
                pieces.push_back(std::move(open));
                open.clear();
            }
            wasRaised = raised;
            if (x >= s.maxX())
                break;
            // The last step is shortened so that the right edge itself is sampled.
            x = std::min(x + 3.0, s.maxX());
        }
        // Ground snow has no taper and can still be raised at the edge, so its mound is closed
        // here.
        if (wasRaised) {
            open.push_back(Point{s.maxX() - ox, base - oy});
            pieces.push_back(std::move(open));
        }
    }
    return pieces;
}
