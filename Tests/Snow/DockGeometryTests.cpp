#include "core/DockSnowGeometry.h"
#include "core/SnowBrush.h"

#include <gtest/gtest.h>

TEST(DockSnowGeometry, Strip)
{
    EXPECT_EQ(DockSnowGeometry::stripFrame(Rect(100, 0, 800, 70)), Rect(114, 56, 772, 38));
    EXPECT_NEAR(DockSnowGeometry::inset(Rect(0, 0, 60, 40)), 10.8, 1e-12);
}

TEST(DockSnowGeometry, Mound)
{
    EXPECT_TRUE(DockSnowGeometry::mound(8, nullptr, 0).pieces.empty());
    // w 200: c 96, n 64, step 3; the ends have no height.
    const auto whole = DockSnowGeometry::mound(200, nullptr, 0);
    ASSERT_EQ(whole.pieces.size(), 1u);
    EXPECT_FALSE(whole.brushed);
    EXPECT_EQ(whole.pieces[0].front(), (Point{4, 12})); // the first raised point, one step out
    EXPECT_EQ(whole.pieces[0].back(), (Point{196, 12}));
    // A cleared middle splits it; once regrown it is whole again.
    SnowBrush brush;
    brush.plough(-15, 14, 0);
    const auto cut = DockSnowGeometry::mound(200, &brush, 0);
    EXPECT_EQ(cut.pieces.size(), 2u);
    EXPECT_TRUE(cut.brushed);
    const auto regrown = DockSnowGeometry::mound(200, &brush, 35);
    EXPECT_EQ(regrown.pieces.size(), 1u);
    EXPECT_FALSE(regrown.brushed);
}

TEST(DockSnowGeometry, BarClassification)
{
    const Rect screen(0, 0, 1920, 1080);
    struct Case
    {
        const char* name;
        Rect candidate;
        std::optional<Rect> bar;
        bool covered;
    };
    const Case cases[] = {
        {"bottom panel", Rect(0, 0, 1920, 40), Rect(0, 0, 1920, 40), false},
        {"floating bottom dock", Rect(500, 8, 900, 64), Rect(500, 8, 900, 64), false},
        {"left dock", Rect(0, 200, 60, 600), Rect(0, 200, 60, 600), false},
        {"right dock", Rect(1860, 200, 60, 600), Rect(1860, 200, 60, 600), false},
        {"left panel to the top", Rect(0, 0, 48, 1080), std::nullopt, false},
        {"top panel", Rect(0, 1040, 1920, 40), std::nullopt, false},
        {"15 pt sliver", Rect(0, 0, 1920, 15), std::nullopt, false},
        {"too thick", Rect(0, 0, 1920, 400), std::nullopt, false},
        {"covering the screen", Rect(0, 0, 1920, 1080), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> covered;
        EXPECT_EQ(DockSnowGeometry::bar({c.candidate}, {screen}, &covered), c.bar);
        EXPECT_EQ(covered.size(), c.covered ? 1u : 0u);
    }
    // On two screens the larger part wins; equal areas keep the first.
    const Rect other(1920, 0, 1920, 1080);
    EXPECT_EQ(DockSnowGeometry::bar({Rect(0, 0, 800, 40), Rect(1920, 0, 1000, 40)}, {screen, other}),
              Rect(1920, 0, 1000, 40));
    EXPECT_EQ(DockSnowGeometry::bar({Rect(0, 0, 800, 40), Rect(1920, 0, 800, 40)}, {screen, other}),
              Rect(0, 0, 800, 40));
}

TEST(DockSnowGeometry, Struts)
{
    // Two monitors side by side, the left one taller: the root is 3840 x
    // 1200 and a panel at the bottom of the right monitor (y 1040...1080)
    // reserves 160 pt from the root's bottom edge, x 1920...3839.
    std::vector<uint32_t> partial(12, 0);
    partial[3] = 160;
    partial[10] = 1920;
    partial[11] = 3839;
    EXPECT_EQ(DockSnowGeometry::strutRect(partial, 3840, 1200), Rect(1920, 1040, 1920, 160));
    // The old four-value form spans the whole edge.
    EXPECT_EQ(DockSnowGeometry::strutRect({48, 0, 0, 0}, 1920, 1080), Rect(0, 0, 48, 1080));
    EXPECT_EQ(DockSnowGeometry::strutRect({0, 0, 30, 0}, 1920, 1080), std::nullopt);
    EXPECT_EQ(DockSnowGeometry::strutRect({0, 0}, 1920, 1080), std::nullopt);
    // Nonsense values stay inside the root.
    EXPECT_EQ(DockSnowGeometry::strutRect({0, 0, 0, 0xFFFFFFFFu}, 1920, 1080), Rect(0, 0, 1920, 1080));
}
