/*
 * Checks the geometry that decides where window snow may lie: turning a window's raw properties
 * into a surface or nothing, taking the snow from panels attached to a window behind them, and
 * cutting a snow band into its visible pieces. Rects are x, y, width, height with y growing
 * upwards, so a top edge is y plus height. The tables place many values exactly on a limit or just
 * past it, so a shifted constant or a `<` turned into `<=` fails a named case. Window lists run
 * front to back, and that order changes the result.
 */
#include "core/WindowSnowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Surface = WindowSnowGeometry::Surface;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a lone test such as `alpha <= 0.01` would let it through; the
// NaN cases catch that.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Fills the fields directly, without the size, layer and alpha rules of `make`. The shared default
// pid puts two surfaces in the same process unless a case says otherwise, which attachment depends
// on.
Surface surface(uint32_t id, Rect frame, std::optional<int32_t> pid = 7, bool accepts = true)
{
    Surface s;
    s.id = id;
    s.frame = frame;
    s.acceptsSnow = accepts;
    s.ownerPID = pid;
    return s;
}

} // namespace

TEST(WindowSnowGeometry, SurfaceConstruction)
{
    struct Case
    {
        const char* name;
        Rect frame;
        int layer;
        double alpha;
        bool isOwn;
        bool isOverlay;
        // False when `make` must return nothing. A window can exist and still refuse snow.
        bool exists;
        // Compared only when the surface exists.
        bool accepts;
    };
    // 240 x 120 and alpha 0.95 are still accepted, while a side of 30000 is already too long.
    // Alpha 0.01 is already too faint to exist.
    const Case cases[] = {
        {"smallest accepted", Rect(0, 0, 240, 120), 0, 0.95, false, false, true, true},
        {"too narrow", Rect(0, 0, 239.5, 120), 0, 1, false, false, true, false},
        {"too low", Rect(0, 0, 240, 119.9), 0, 1, false, false, true, false},
        {"translucent", Rect(0, 0, 800, 600), 0, 0.949, false, false, true, false},
        {"30000 wide", Rect(0, 0, 30000, 600), 0, 1, false, false, true, false},
        {"30000 high", Rect(0, 0, 800, 30000), 0, 1, false, false, true, false},
        {"panel layer", Rect(0, 0, 800, 600), 1, 1, false, false, true, false},
        {"own settings window", Rect(0, 0, 800, 600), 0, 1, true, false, true, false},
        {"alpha exactly 0.01", Rect(0, 0, 800, 600), 0, 0.01, false, false, false, false},
        {"alpha NaN", Rect(0, 0, 800, 600), 0, notANumber, false, false, false, false},
        {"below normal layer", Rect(0, 0, 800, 600), -1, 1, false, false, false, false},
        {"empty frame", Rect(0, 0, 0, 600), 0, 1, false, false, false, false},
        {"infinite edge", Rect(0, 0, inf, 600), 0, 1, false, false, false, false},
        {"NaN edge", Rect(notANumber, 0, 800, 600), 0, 1, false, false, false, false},
        {"overlay", Rect(0, 0, 800, 600), 0, 1, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = Surface::make(42, c.frame, c.layer, c.alpha, c.isOwn, c.isOverlay, 9);
        ASSERT_EQ(s.has_value(), c.exists);
        if (s) {
            EXPECT_EQ(s->acceptsSnow, c.accepts);
            EXPECT_EQ(s->id, 42u);
            EXPECT_EQ(s->ownerPID, std::optional<int32_t>(9));
        }
    }
}

TEST(WindowSnowGeometry, SurfaceEqualityComparesPidPresence)
{
    EXPECT_EQ(surface(1, Rect(0, 0, 300, 200)), surface(1, Rect(0, 0, 300, 200)));
    // A missing pid is a value of its own, unequal to any number.
    EXPECT_NE(surface(1, Rect(0, 0, 300, 200), 7), surface(1, Rect(0, 0, 300, 200), std::nullopt));
    EXPECT_NE(surface(1, Rect(0, 0, 300, 200), 7), surface(1, Rect(0, 0, 300, 200), 8));
    EXPECT_NE(surface(1, Rect(0, 0, 300, 200)), surface(1, Rect(0, 0, 300, 200), 7, false));
}

TEST(WindowSnowGeometry, AttachedPanelsLoseTheirSnow)
{
    // Parent 600 tall from y = 100 to 700; the panel's top 40 pt lower, 420
    // tall: its bottom lies 140 pt above the parent's.
    const Rect parent(100, 100, 800, 600);
    const Rect panel(150, 240, 500, 420);
    struct Case
    {
        const char* name;
        std::vector<Surface> frontToBack;
        std::vector<bool> accepts;
    };
    // The parent's top is at 700. A panel top may lie from 732 (332 + 400) down to 540 (240 +
    // 300); half a point beyond either end keeps the snow. On the left, x 68 is exactly 32 outside
    // the parent's 100, and 67 is too far.
    const Case cases[] = {
        {"panel in front, same process", {surface(2, panel), surface(1, parent)}, {false, true}},
        {"panel of another process", {surface(2, panel, 8), surface(1, parent)}, {true, true}},
        {"panel behind its parent", {surface(1, parent), surface(2, panel)}, {true, true}},
        {"no process id", {surface(2, panel, std::nullopt), surface(1, parent, std::nullopt)}, {true, true}},
        {"top exactly 32 above", {surface(2, Rect(150, 332, 500, 400)), surface(1, parent)}, {false, true}},
        {"top 32.5 above", {surface(2, Rect(150, 332.5, 500, 400)), surface(1, parent)}, {true, true}},
        // 0.36 * 600 = 216 but at most 160 below.
        {"top exactly 160 below", {surface(2, Rect(150, 240, 500, 300)), surface(1, parent)}, {false, true}},
        {"top 160.5 below", {surface(2, Rect(150, 239.5, 500, 300)), surface(1, parent)}, {true, true}},
        // A 300 tall parent allows 108 below.
        {"0.36 of a small parent", {surface(2, Rect(150, 400, 500, 92)), surface(1, Rect(100, 300, 800, 300))},
         {false, true}},
        {"bottom too close", {surface(2, Rect(150, 150, 500, 510)), surface(1, parent)}, {true, true}},
        {"too far left", {surface(2, Rect(67, 240, 500, 420)), surface(1, parent)}, {true, true}},
        {"within 32 left", {surface(2, Rect(68, 240, 500, 420)), surface(1, parent)}, {false, true}},
        {"too tall", {surface(2, Rect(150, 200, 500, 457)), surface(1, parent)}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = WindowSnowGeometry::classify(c.frontToBack);
        // Must stop the test on a mismatch, as the loop indexes both lists by the same i.
        ASSERT_EQ(out.size(), c.accepts.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].acceptsSnow, c.accepts[i]) << "surface " << i;
            // Classifying changes the snow flag but keeps the order of the windows.
            EXPECT_EQ(out[i].id, c.frontToBack[i].id);
        }
    }
}

TEST(WindowSnowGeometry, AWindowThatLostItsSnowIsNoParent)
{
    const Rect a(0, 0, 1000, 1000);  // back
    const Rect b(100, 300, 700, 650); // attaches to A (top 50 below)
    const Rect c(150, 420, 400, 400); // top 130 below B's, 180 below A's: fits B only
    // B loses its snow to A, so it can't take C's, although C would fit it. The answer for C thus
    // depends on B's being settled first, from the back forwards.
    auto out = WindowSnowGeometry::classify({surface(3, c), surface(2, b), surface(1, a)});
    EXPECT_EQ((std::vector<bool>{out[0].acceptsSnow, out[1].acceptsSnow, out[2].acceptsSnow}),
              (std::vector<bool>{true, false, true}));
    // Without A, B is a parent and C loses its snow to it.
    out = WindowSnowGeometry::classify({surface(3, c), surface(2, b)});
    EXPECT_EQ((std::vector<bool>{out[0].acceptsSnow, out[1].acceptsSnow}), (std::vector<bool>{false, true}));
}

TEST(WindowSnowGeometry, VisibleSegments)
{
    const Rect screen(1000, 0, 1000, 800);
    const Rect band(1100, 500, 400, 8); // x 1100...1500
    struct Case
    {
        const char* name;
        Rect band;
        std::vector<Rect> occluders;
        std::vector<Rect> pieces;
    };
    // Occluders grow by 6 pt on each side: 1200...1300 hides 1194...1306, leaving 1100...1194 and
    // 1306...1500, less the screen's 1000. Pieces of 2 pt or less are dropped. An overlap of half
    // a point in height already cuts the band's full height, but touching edges cut nothing.
    const Case cases[] = {
        {"no occluders: clipped and screen-local", band, {}, {Rect(100, 500, 400, 8)}},
        {"clipped by the screen's left edge", Rect(900, 500, 400, 8), {}, {Rect(0, 500, 300, 8)}},
        {"2 pt wide band", Rect(1100, 500, 2, 8), {}, {}},
        {"off screen", Rect(2100, 500, 400, 8), {}, {}},
        {"middle occluder", band, {Rect(1200, 300, 100, 400)}, {Rect(100, 500, 94, 8), Rect(306, 500, 194, 8)}},
        // Grown by 6, the occluder's top at 494 only touches the band's bottom.
        {"touching below", band, {Rect(1200, 300, 100, 194)}, {Rect(100, 500, 400, 8)}},
        {"touching above", band, {Rect(1200, 514, 100, 100)}, {Rect(100, 500, 400, 8)}},
        {"just overlapping below", band, {Rect(1200, 300, 100, 194.5)}, {Rect(100, 500, 94, 8), Rect(306, 500, 194, 8)}},
        // Left remainder exactly 2 pt: dropped.
        {"2 pt left remainder", band, {Rect(1108, 300, 100, 400)}, {Rect(214, 500, 286, 8)}},
        {"2.5 pt left remainder", band, {Rect(1108.5, 300, 100, 400)},
         {Rect(100, 500, 2.5, 8), Rect(214.5, 500, 285.5, 8)}},
        {"covering all, more after", band, {Rect(1000, 300, 600, 400), Rect(1200, 300, 10, 400)}, {}},
        {"two occluders", band, {Rect(1150, 300, 50, 400), Rect(1350, 300, 50, 400)},
         {Rect(100, 500, 44, 8), Rect(206, 500, 138, 8), Rect(406, 500, 94, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Surface> behind;
        // The occluders accept no snow themselves, which must not stop them from hiding the band.
        for (const Rect& r : c.occluders)
            behind.push_back(surface(9, r, 3, false));
        EXPECT_EQ(WindowSnowGeometry::visibleSegments(c.band, screen, behind), c.pieces);
    }
}
