#include "core/SnowChipPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SnowChipPath, FallEndsOnTheBottomEdgeOrAfter155Points)
{
    // From high up it falls 155 pt and stops there.
    const auto high = SnowChipPath::fall({100, 600}, {0, 0}, 780);
    ASSERT_GT(high.size(), 2u);
    EXPECT_LE(high.back().y, 600 - 155);
    EXPECT_GT(high[high.size() - 2].y, 600 - 155);
    EXPECT_DOUBLE_EQ(SnowChipPath::duration(high), double(high.size() - 1) / 60);

    // Near the bottom it lands on y = 1 and rests there for 16 frames.
    const auto low = SnowChipPath::fall({100, 40}, {0, 0}, 780);
    ASSERT_GT(low.size(), 17u);
    for (size_t i = low.size() - 16; i < low.size(); ++i)
        EXPECT_EQ(low[i], (Point{low.back().x, 1})) << i;
    EXPECT_GT(low[low.size() - 17].y, 1);

    // The first step: drag on x, gravity on y.
    const auto step = SnowChipPath::fall({0, 500}, {60, 30}, 780);
    EXPECT_NEAR(step[1].x, 60 * SnowChipPath::drag / 60, 1e-12);
    EXPECT_NEAR(step[1].y, 500 + (30 - 13.0) / 60, 1e-12);

    EXPECT_TRUE(SnowChipPath::fall({0, std::numeric_limits<double>::quiet_NaN()}, {0, 0}, 780).empty());
}

TEST(SnowChipPath, LaunchAndSize)
{
    struct Case
    {
        double spreadX, spreadY, speed;
        Point velocity;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0}},
        {-9, 12, 100, {-9 + 22, 12 + 12}},
        // A quick flick: at most 105 pt/s sideways and 68 up, plus the spread.
        {9, 0, 5000, {9 + 105, 68}},
        {0, 0, -5000, {-105, 68}},
    };
    for (const Case& c : cases) {
        const Point v = SnowChipPath::launch(c.spreadX, c.spreadY, c.speed);
        EXPECT_NEAR(v.x, c.velocity.x, 1e-12) << c.speed;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-12) << c.speed;
    }
    EXPECT_DOUBLE_EQ(SnowChipPath::sizeFactor(0.3), 1.2);
    EXPECT_DOUBLE_EQ(SnowChipPath::sizeFactor(4), 2);
    EXPECT_DOUBLE_EQ(SnowChipPath::sizeFactor(10), 2.45);
    EXPECT_DOUBLE_EQ(SnowChipPath::gravity(9), 1020);
    EXPECT_DOUBLE_EQ(SnowChipPath::gravity(40), 1260);
}
