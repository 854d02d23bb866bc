/*
 * Checks how snow on a surface is brushed away, grows back and breaks into fragments. Snow is kept
 * in columns 10 pt wide, with centres at 5, 15, 25 and so on; a stroke or plough lowers them, and
 * the share left is read back at a later time. Times are passed in as plain seconds, so regrowth
 * is tested without waiting. A sweep reports its fragments in points of depth, a plough as shares
 * of a whole column. The last tests cover static helpers that need no brush state.
 */
#include "core/SnowBrush.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const auto flat = [](double) { return 1.0; };

// Keeps the fragments' order, so one comparison checks both their count and their masses.
std::vector<double> masses(const std::vector<SnowBrush::Fragment>& fragments)
{
    std::vector<double> out;
    for (const auto& f : fragments)
        out.push_back(f.mass);
    return out;
}

} // namespace

TEST(SnowBrush, SweepAlongTheMiddleOfFullSnow)
{
    // Height 10, flat profile: the stroke runs through the snow's middle
    // (y = 5) from x 20 to 40. Columns 0...5 have centres within 17 pt of
    // x 20...40; those within 6.375 pt of the stroke lose everything.
    SnowBrush brush;
    const auto f = brush.sweep({20, 5}, {40, 5}, {0, 100}, 10, 0, flat);
    ASSERT_EQ(f.size(), 6u);
    // Columns 0 and 5 have their centres at 5 and 55, each 15 pt from the nearer end of the
    // stroke: 2/17 * 1.6 is about 0.188, so 1.88 of 10 pt goes.
    const double edge = 10 * (1 - 15.0 / 17.0) * 1.6;
    const std::vector<double> expected{edge, 10, 10, 10, 10, edge};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_NEAR(f[i].mass, expected[i], 1e-9) << i;
        EXPECT_DOUBLE_EQ(f[i].origin.x, 5.0 + 10.0 * double(i));
        // Each fragment starts at half the depth of the snow, not at its top.
        EXPECT_DOUBLE_EQ(f[i].origin.y, 5.0);
    }
    EXPECT_DOUBLE_EQ(brush.remaining(25, 0), 0.0);
    EXPECT_NEAR(brush.remaining(5, 0), 1 - edge / 10, 1e-12);
    // Halfway between two centres the loss is interpolated.
    EXPECT_NEAR(brush.remaining(10, 0), 1 - (edge / 10 + 1) / 2, 1e-12);
    // Growing back at 1/32 of the height per second.
    EXPECT_NEAR(brush.remaining(25, 16), 0.5, 1e-12);
    EXPECT_LT(brush.remaining(25, 31.9), 1.0);
    EXPECT_DOUBLE_EQ(brush.remaining(25, 32), 1.0);
    EXPECT_TRUE(brush.isWhole(32));
    EXPECT_FALSE(brush.isWhole(31.9));
}

TEST(SnowBrush, StrokesThatRemoveNothing)
{
    struct Case
    {
        const char* name;
        Point from, to;
        double height;
    };
    // The resting pointer lies right inside the snow, so only its zero length keeps it from
    // cutting. The 160 pt stroke starts 45 pt past the last column centre, at 95.
    const Case cases[] = {
        {"resting pointer", {30, 5}, {30, 5}, 10},
        {"lower end 17 above the top", {20, 27}, {40, 27}, 10},
        {"higher end 17 below the base", {20, -17}, {40, -17}, 10},
        {"beside the segment", {140, 5}, {160, 5}, 10},
        {"remaining depth 0.075", {20, 0.0375}, {40, 0.0375}, 0.075},
        // 16.256 pt from the middle: s = 0.07, removes 0.07 of a 1 pt column.
        {"cut of 0.07 pt", {25, 0.5 + 17 * (1 - 0.07 / 1.6)}, {26, 0.5 + 17 * (1 - 0.07 / 1.6)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnowBrush brush;
        EXPECT_TRUE(brush.sweep(c.from, c.to, {0, 100}, c.height, 0, flat).empty());
        // A cut too small to throw a fragment must not be recorded either, or the snow would
        // shrink with nothing seen to fall.
        EXPECT_DOUBLE_EQ(brush.remaining(25, 0), 1.0);
    }
}

TEST(SnowBrush, FullAndPartialCutsNearTheMiddle)
{
    struct Case
    {
        const char* name;
        double strokeY;
        double removed;
    };
    // One column (centre x 25) of a 10 pt surface, its middle at y 5.
    const Case cases[] = {
        {"6.375 pt away: all of it", 5 + 6.375, 10},
        {"6.5 pt away: most of it", 5 + 6.5, 10 * (1 - 6.5 / 17) * 1.6},
        {"16 pt away: a sliver of 0.94 pt", 5 + 16, 10 * (1 - 16.0 / 17) * 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnowBrush brush;
        // The range 20 to 30 holds just column 2. The stroke passes over its centre at x 25, so
        // the distance is purely vertical.
        const auto f = brush.sweep({24, c.strokeY}, {26, c.strokeY}, {20, 30}, 10, 0, flat);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_NEAR(f[0].mass, c.removed, 1e-9);
        EXPECT_NEAR(brush.remaining(25, 0), 1 - c.removed / 10, 1e-9);
    }
    // A second pass cuts from what is left, not from the full height.
    SnowBrush brush;
    brush.sweep({24, 11.5}, {26, 11.5}, {20, 30}, 10, 0, flat);
    const double left = 10 - 10 * (1 - 6.5 / 17) * 1.6; // 0.1176 pt, its middle at 0.0588
    const auto f = brush.sweep({24, 0}, {26, 0}, {20, 30}, 10, 0, flat);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].mass, left, 1e-9);
    EXPECT_DOUBLE_EQ(brush.remaining(25, 0), 0.0);
}

TEST(SnowBrush, PloughKeepsColumnsBareThenRegrows)
{
    SnowBrush brush;
    // 12...27 touches columns 1 and 2.
    const auto first = brush.plough(27, 12, 100);
    // Ploughing takes no height, so a whole column has mass 1. The ends may come in either order.
    EXPECT_EQ(masses(first), (std::vector<double>{1, 1}));
    EXPECT_DOUBLE_EQ(first[0].origin.x, 15);
    EXPECT_DOUBLE_EQ(first[1].origin.x, 25);
    EXPECT_DOUBLE_EQ(brush.remaining(20, 100), 0);
    // Ploughed columns stay bare for 3 s and then need 32 s to grow back: half at 100 + 3 + 16 =
    // 119, whole at 135.
    EXPECT_DOUBLE_EQ(brush.remaining(20, 103), 0);
    EXPECT_NEAR(brush.remaining(20, 119), 0.5, 1e-12);
    EXPECT_LT(brush.remaining(20, 134.9), 1);
    EXPECT_DOUBLE_EQ(brush.remaining(20, 135), 1);
    // Ploughing bare snow throws nothing, but keeps it bare again.
    EXPECT_TRUE(brush.plough(12, 27, 100.5).empty());
    // 4 s after the bare time 0.125 has grown back, enough for a fragment.
    const auto later = brush.plough(15, 15, 107.5);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_NEAR(later[0].mass, 0.125, 1e-12);
    EXPECT_DOUBLE_EQ(later[0].origin.y, 0);
    // 3/32 grown back is too little.
    SnowBrush other;
    // Bare until 3 s, so 6 s leaves 3 s of growth: 3/32 = 0.094, against the 0.125 that was enough
    // above.
    other.plough(15, 15, 0);
    EXPECT_TRUE(other.plough(15, 15, 6).empty());
}

TEST(SnowBrush, NegativeColumnsInterpolateAcrossZero)
{
    SnowBrush brush;
    // Columns are found by rounding down, not towards zero: -1 belongs to the column from -10 to
    // 0, with its centre at -5. Position 0 lies halfway between that bare centre and the whole one
    // at 5.
    brush.plough(-10, -1, 0); // column -1 only
    EXPECT_DOUBLE_EQ(brush.remaining(-5, 1), 0);
    EXPECT_DOUBLE_EQ(brush.remaining(0, 1), 0.5);
    EXPECT_DOUBLE_EQ(brush.remaining(5, 1), 1);
    EXPECT_DOUBLE_EQ(brush.remaining(-15, 1), 1);
}

TEST(SnowBrush, RoundedEnd)
{
    EXPECT_DOUBLE_EQ(SnowBrush::roundedEnd(0, 15), 0);
    EXPECT_DOUBLE_EQ(SnowBrush::roundedEnd(15, 15), 1);
    EXPECT_DOUBLE_EQ(SnowBrush::roundedEnd(40, 15), 1);
    EXPECT_DOUBLE_EQ(SnowBrush::roundedEnd(-3, 15), 0);
    // Halfway along, the height follows a quarter circle: 1 - (1 - 0.5)^2 = 0.75 under the root.
    EXPECT_NEAR(SnowBrush::roundedEnd(7.5, 15), std::sqrt(0.75), 1e-12);
    EXPECT_DOUBLE_EQ(SnowBrush::roundedEnd(0, 0), 0); // 0/0
}

TEST(SnowBrush, PloughTravel)
{
    struct Case
    {
        double x, start, end;
    };
    // Travel starts at x, clamped to the range, and runs to the farther end: 15 is nearer 20, so
    // it goes to 0. At the exact middle it goes to the upper end.
    const Case cases[] = {{5, 5, 20}, {15, 15, 0}, {10, 10, 20}, {-4, 0, 20}, {26, 20, 0}};
    for (const Case& c : cases) {
        const auto [start, end] = SnowBrush::ploughTravel(c.x, {0, 20});
        EXPECT_DOUBLE_EQ(start, c.start) << c.x;
        EXPECT_DOUBLE_EQ(end, c.end) << c.x;
    }
}

TEST(SnowBrush, LowerLedge)
{
    const Point p{100, 300};
    struct Case
    {
        const char* name;
        std::vector<Rect> candidates;
        std::optional<size_t> best;
    };
    // The drop is measured to a ledge's vertical middle: 268 + 10 = 278 is 22 below 300. Sideways
    // distance counts from its nearest edge and is 0 when the point is above it. In the last case
    // all three score 180, the third by drop alone.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"drop 21.9", {Rect(50, 268.1, 100, 20)}, std::nullopt},
        {"drop 22", {Rect(50, 268, 100, 20)}, 0},
        {"130.1 to the right", {Rect(230.1, 0, 100, 20)}, std::nullopt},
        {"130 to the left", {Rect(-130, 0, 100, 20)}, 0},
        // Scores: 1.6 * 50 + 100 = 180 against 1.6 * 10 + 100 = 116.
        {"lowest score", {Rect(-50, 190, 100, 20), Rect(110, 190, 10, 20)}, 1},
        {"lower but far", {Rect(50, 90, 100, 20), Rect(110, 190, 10, 20)}, 1},
        {"equal scores: the earlier", {Rect(150, 190, 10, 20), Rect(-50, 190, 100, 20), Rect(50, 110, 100, 20)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnowBrush::lowerLedge(p, c.candidates), c.best);
    }
}
