#include "core/SnowBrush.h"
#include "core/SnowCap.h"
#include "core/SnowCapOutline.h"

#include <gtest/gtest.h>

TEST(SnowCapOutline, NarrowWindowSegmentGivesOneTriangle)
{
    // Sampled at 0, 3 and 4 pt from the left end; with a run of 2 pt only
    // the middle sample is raised.
    const SnowCap cap{5, {Rect(100, 498, 4, 10)}, 1.0, 90, 500};
    const auto pieces = SnowCapOutline::build(cap, nullptr, 0);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].size(), 3u);
    const double base = 499 - 500;
    const double y = 499 + SnowCapOutline::wave(13) * SnowBrush::roundedEnd(1, 2) * 9 - 500;
    EXPECT_EQ(pieces[0][0], (Point{10, base}));
    EXPECT_DOUBLE_EQ(pieces[0][1].x, 13);
    EXPECT_NEAR(pieces[0][1].y, y, 1e-12);
    EXPECT_EQ(pieces[0][2], (Point{14, base}));
}

TEST(SnowCapOutline, LowSegmentsAreDrawnTwoPointsHigh)
{
    const SnowCap cap{0, {Rect(0, 0, 30, 3)}, 0.1, 0, 0};
    const auto pieces = SnowCapOutline::build(cap, nullptr, 0);
    ASSERT_EQ(pieces.size(), 1u);
    for (size_t i = 1; i + 1 < pieces[0].size(); ++i) {
        const double x = pieces[0][i].x;
        EXPECT_NEAR(pieces[0][i].y, 1 + SnowCapOutline::wave(x) * 2, 1e-12);
    }
}

TEST(SnowCapOutline, GroundCapHasNoTapers)
{
    // A screen 1000 pt wide: samples 0, 3, ..., 999 and 1000, all raised.
    const SnowCap ground{0, {Rect(0, -1, 1000, 7.5)}, 0.25, 0, 0};
    const auto pieces = SnowCapOutline::build(ground, nullptr, 0);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].size(), 335u + 2u);
    EXPECT_EQ(pieces[0].front(), (Point{0, 0}));
    EXPECT_NEAR(pieces[0][1].y, 0.9 * 6.5, 1e-12); // full height at the very end
    EXPECT_DOUBLE_EQ(pieces[0][335].x, 1000);
    EXPECT_EQ(pieces[0].back(), (Point{1000, 0}));
}

TEST(SnowCapOutline, WindowCapsTaperOverFifteenPoints)
{
    const SnowCap cap{7, {Rect(0, 0, 120, 10)}, 1, 0, 0};
    const auto pieces = SnowCapOutline::build(cap, nullptr, 0);
    ASSERT_EQ(pieces.size(), 1u);
    for (const Point& p : pieces[0]) {
        const double expected = 1 + SnowCapOutline::wave(p.x) * SnowBrush::roundedEnd(std::min(p.x, 120 - p.x), 15) * 9;
        if (p.y > 1) {
            EXPECT_NEAR(p.y, expected, 1e-12) << p.x;
        }
    }
}

TEST(SnowCapOutline, ABrushedGapSplitsTheMound)
{
    SnowBrush brush;
    brush.plough(50, 69, 0); // columns 5 and 6, x 50...70
    const SnowCap cap{7, {Rect(0, 0, 120, 10)}, 1, 0, 0};
    const auto pieces = SnowCapOutline::build(cap, &brush, 0);
    ASSERT_EQ(pieces.size(), 2u);
    // Both pieces start and end on the base line.
    for (const auto& piece : pieces) {
        EXPECT_DOUBLE_EQ(piece.front().y, 1);
        EXPECT_DOUBLE_EQ(piece.back().y, 1);
    }
    EXPECT_LT(pieces[0].back().x, 60);
    EXPECT_GT(pieces[1].front().x, 55);
    // Regrown completely, it is one mound again.
    EXPECT_EQ(SnowCapOutline::build(cap, &brush, 35).size(), 1u);
}
