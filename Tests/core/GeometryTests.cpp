#include "core/Rect.h"

#include <gtest/gtest.h>

TEST(Rect, ContainmentIsHalfOpen)
{
    const Rect r(10, 20, 100, 50);
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_TRUE(r.contains(Point{109.999, 69.999}));
    EXPECT_FALSE(r.contains(Point{110, 30}));
    EXPECT_FALSE(r.contains(Point{50, 70}));
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point{0, 5}));
    // A negative size is read as its standardized rectangle.
    EXPECT_TRUE(Rect(110, 70, -100, -50).contains(Point{10, 20}));
    EXPECT_EQ(Rect(110, 70, -100, -50), r);
}

TEST(Rect, IntersectionAndNull)
{
    const Rect a(0, 0, 100, 100);
    EXPECT_EQ(a.intersection(Rect(50, 60, 100, 100)), Rect(50, 60, 50, 40));
    EXPECT_TRUE(a.intersection(Rect(200, 0, 10, 10)).isNull());
    EXPECT_FALSE(a.intersects(Rect(200, 0, 10, 10)));

    // Sharing an edge meets in an empty rectangle, which is not the null one.
    const Rect edge = a.intersection(Rect(100, 0, 50, 50));
    EXPECT_FALSE(edge.isNull());
    EXPECT_TRUE(edge.isEmpty());
    EXPECT_FALSE(a.intersects(Rect(100, 0, 50, 50)));

    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_TRUE(Rect::null().intersection(a).isNull());
    EXPECT_EQ(Rect::null().united(a), a);
    EXPECT_EQ(a.united(Rect(-10, 50, 20, 100)), Rect(-10, 0, 110, 150));
    EXPECT_EQ(a.insetBy(10, 20), Rect(10, 20, 80, 60));
    EXPECT_TRUE(a.insetBy(60, 0).isNull());
    EXPECT_EQ(a.offsetBy(5, -5), Rect(5, -5, 100, 100));
    EXPECT_DOUBLE_EQ(a.midX(), 50);
    EXPECT_DOUBLE_EQ(Rect(10, 20, 100, 50).maxY(), 70);
}
