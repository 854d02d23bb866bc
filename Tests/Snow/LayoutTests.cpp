#include "core/SnowCapLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using Surface = WindowSnowGeometry::Surface;

namespace {

Surface window(uint32_t id, Rect frame, bool accepts = true)
{
    Surface s;
    s.id = id;
    s.frame = frame;
    s.acceptsSnow = accepts;
    s.ownerPID = 100 + int32_t(id);
    return s;
}

const Rect left(0, 0, 1000, 800);
const Rect right(1000, 0, 1000, 800);

} // namespace

TEST(SnowCapLayout, GrowthCounts)
{
    std::map<uint32_t, double> depth{{1, 0.55}};
    const std::vector<Surface> tracked{window(1, Rect(100, 100, 400, 300))};
    int ticks = 0;
    while (depth[1] < 1) {
        SnowCapLayout::updateDepths(depth, tracked, {left}, true);
        ++ticks;
    }
    EXPECT_EQ(ticks, 103);
    EXPECT_DOUBLE_EQ(depth[1], 1);

    for (const auto& [intensity, expected] : {std::pair{1.0, 375}, std::pair{0.0, 938}}) {
        double floor = SnowCapLayout::floorStart;
        int n = 0;
        while (floor < 1) {
            floor = std::min(floor + SnowCapLayout::floorGrowth(intensity), 1.0);
            ++n;
        }
        EXPECT_NEAR(n, expected, 1) << intensity;
    }
}

TEST(SnowCapLayout, NewWindowsAndScreens)
{
    std::map<uint32_t, double> depth;
    const std::vector<Surface> tracked{
        window(1, Rect(800, 100, 600, 400)),  // on both screens
        window(2, Rect(0, 0, 999, 799)),      // fills the left screen
        window(3, Rect(3000, 0, 400, 300)),   // on no screen
        window(4, Rect(100, 100, 400, 300), false),
    };
    SnowCapLayout::updateDepths(depth, tracked, {left, right}, false);
    EXPECT_EQ(depth, (std::map<uint32_t, double>{{1, 0.55}}));
    SnowCapLayout::updateDepths(depth, tracked, {left, right}, true);
    // Grown once, however many screens it spans.
    EXPECT_DOUBLE_EQ(depth[1], 0.55 + 0.0044);
    SnowCapLayout::updateDepths(depth, tracked, {left, right}, false);
    EXPECT_DOUBLE_EQ(depth[1], 0.55 + 0.0044);

    std::map<uint32_t, double> fresh;
    SnowCapLayout::updateDepths(fresh, tracked, {left}, true);
    EXPECT_DOUBLE_EQ(fresh[1], 0.5544);

    // A full-screen window keeps a depth it has without growing it.
    depth[2] = 0.7;
    SnowCapLayout::updateDepths(depth, tracked, {left, right}, true);
    EXPECT_DOUBLE_EQ(depth[2], 0.7);
    const auto live = SnowCapLayout::liveIds(tracked);
    EXPECT_EQ(live, (std::set<uint32_t>{0, 1, 2, 3}));
    depth[9] = 0.8; // gone
    SnowCapLayout::pruneDepths(depth, live);
    EXPECT_FALSE(depth.contains(9));
    EXPECT_TRUE(depth.contains(2));
}

TEST(SnowCapLayout, CapsOfAScreen)
{
    // Front to back: a small window overlapping the big one's top edge.
    const std::vector<Surface> tracked{
        window(5, Rect(1300, 550, 100, 100), false),
        window(6, Rect(1100, 200, 600, 400)),
        window(7, Rect(800, 100, 600, 400)),
    };
    const std::map<uint32_t, double> depth{{6, 1.0}, {7, 0.5}};
    const auto caps = SnowCapLayout::capsForScreen(right, tracked, depth, 0.25);
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps[0], (SnowCap{0, {Rect(0, -1, 1000, 7.5)}, 0.25, 0, 0}));
    // Band (1124, 598, 552, 10) minus the front window grown by 6 (1294...1406).
    EXPECT_EQ(caps[1], (SnowCap{6, {Rect(124, 598, 170, 10), Rect(406, 598, 270, 10)}, 1.0, 100, 600}));
    // Band (824, 498, 552, 7) clipped to the screen at 1000 and cut by window
    // 6 (grown: 1094...1706, 194...606) and so hidden from x 1094 on.
    EXPECT_EQ(caps[2], (SnowCap{7, {Rect(0, 498, 94, 7)}, 0.5, -200, 500}));

    // A window filling the screen has no cap; only the ground remains.
    const std::vector<Surface> full{window(8, Rect(1000, 0, 1000, 800))};
    EXPECT_EQ(SnowCapLayout::capsForScreen(right, full, {{8, 1.0}}, 0.25).size(), 1u);
}

TEST(SnowCapLayout, NoCapOnTheWindowAboveIt)
{
    // A window (1) whose top edge lies at 500, in front of a window (2)
    // above it: a tile of a tiling manager, which stacks its tiles in any
    // order. The cap of 1 rises into 2 unless cut where 2 shows.
    const Rect lower(1000, 100, 1000, 400);
    struct Case
    {
        const char* name;
        Rect other;
        bool otherInFront;
        std::vector<Rect> pieces;
    };
    const Case cases[] = {
        {"a tile above, behind, edges touching", Rect(1000, 500, 1000, 240), false, {}},
        {"a tile above, in front", Rect(1000, 500, 1000, 240), true, {}},
        {"borders overlapping by 2 pt", Rect(1000, 498, 1000, 240), false, {}},
        {"a gap of 10 pt", Rect(1000, 510, 1000, 230), false, {}},
        // Band 1024...1976; the tile grown by 6 ends at 1406.
        {"a narrower tile above", Rect(1000, 500, 400, 240), false, {Rect(406, 498, 570, 10)}},
        // Behind and reaching under the top edge: the window rests on it.
        {"a window behind reaching under it", Rect(1000, 300, 1000, 440), false, {Rect(24, 498, 952, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Surface> tracked = c.otherInFront
                                                 ? std::vector<Surface>{window(2, c.other), window(1, lower)}
                                                 : std::vector<Surface>{window(1, lower), window(2, c.other)};
        std::vector<Rect> pieces;
        for (const SnowCap& cap : SnowCapLayout::capsForScreen(right, tracked, {{1, 1.0}, {2, 1.0}}, 0.25)) {
            if (cap.id == 1)
                pieces = cap.segments;
            // The upper window's own cap is left whole.
            if (cap.id == 2) {
                EXPECT_EQ(cap.segments.size(), 1u);
            }
        }
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(SnowCapLayout, GroundLiesOnTopOfABottomPanel)
{
    // A 26-point panel along the bottom: the ground band and its cap's edge
    // move up by that much, the window caps stay where their windows are.
    const std::vector<Surface> tracked{window(6, Rect(1100, 200, 600, 400))};
    const auto caps = SnowCapLayout::capsForScreen(right, tracked, {{6, 1.0}}, 0.25, 26);
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0], (SnowCap{0, {Rect(0, 25, 1000, 7.5)}, 0.25, 0, 26}));
    EXPECT_EQ(caps[1].edgeY, 600);
}

TEST(SnowCapLayout, GroundBaseLineLiesOnTheScreenEdge)
{
    const Rect band = SnowCapLayout::groundBand(1000, 1.0);
    EXPECT_EQ(band, Rect(0, -1, 1000, 15));
    EXPECT_DOUBLE_EQ(band.minY() + 1, 0);
    EXPECT_DOUBLE_EQ(SnowCapLayout::floorY(1.0), 13);
}

// Two monitors side by side in root pixels, the left at scale 1 and the
// right at scale 2, both 960x1080 pixels: in points the right one is 480x540
// with its top-left where the server has it. A window's cap on each screen
// lies along its title bar as that screen shows it, whichever screen holds
// the window's middle (and so gave its frame in points).
TEST(SnowCapLayout, CapsAtEachScreensScale)
{
    struct Screen
    {
        Rect frame;  // points, y up
        Rect pixels; // root pixels, y down
        double scale;
    };
    const Screen screens[] = {
        {Rect(0, 0, 960, 1080), Rect(0, 0, 960, 1080), 1.0},
        {Rect(960, 540, 480, 540), Rect(960, 0, 960, 1080), 2.0},
    };
    struct Case
    {
        const char* name;
        Rect pixels; // the window's frame in root pixels, y down
        bool onLeft;
        bool onRight;
    };
    const Case cases[] = {
        {"across, middle on the left", Rect(560, 300, 600, 400), true, true},
        {"across, middle on the right", Rect(760, 300, 600, 400), true, true},
        {"right only", Rect(1160, 300, 600, 400), false, true},
        {"left only", Rect(100, 300, 600, 400), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame in points the tracker hands on: converted at the scale of
        // the screen holding the window's middle.
        const Screen& holder = c.pixels.midX() < 960 ? screens[0] : screens[1];
        Surface s = window(1, Rect());
        s.pixels = c.pixels;
        s.frame = WindowSnowGeometry::onScreen({s}, holder.frame, holder.pixels, holder.scale).front().frame;
        const std::vector<Surface> tracked{s};
        const std::map<uint32_t, double> depth{{1, 0.5}};
        for (const Screen& screen : screens) {
            SCOPED_TRACE(screen.scale);
            const auto here = WindowSnowGeometry::onScreen(tracked, screen.frame, screen.pixels, screen.scale);
            const auto caps = SnowCapLayout::capsForScreen(screen.frame, here, depth, 0.3);
            const auto cap = std::find_if(caps.begin(), caps.end(), [](const SnowCap& k) { return k.id == 1; });
            const bool expected = screen.scale == 1.0 ? c.onLeft : c.onRight;
            ASSERT_EQ(cap != caps.end(), expected);
            if (!expected)
                continue;
            ASSERT_FALSE(cap->segments.empty());
            for (const Rect& seg : cap->segments) {
                // Back to root pixels: the band's lower edge lies two points
                // below the window's top edge, its upper edge above it.
                const double top = screen.pixels.minY() + (screen.frame.height() - seg.maxY()) * screen.scale;
                const double bottom = screen.pixels.minY() + (screen.frame.height() - seg.minY()) * screen.scale;
                EXPECT_NEAR(bottom, c.pixels.minY() + 2 * screen.scale, 1e-6);
                EXPECT_LT(top, c.pixels.minY());
                const double left = screen.pixels.minX() + seg.minX() * screen.scale;
                const double right = screen.pixels.minX() + seg.maxX() * screen.scale;
                EXPECT_GE(left, std::max(c.pixels.minX(), screen.pixels.minX()) - 1e-6);
                EXPECT_LE(right, std::min(c.pixels.maxX(), screen.pixels.maxX()) + 1e-6);
            }
        }
    }

    // Without root pixels (a desktop held in memory) frames stay as given,
    // and so does everything on a screen whose pixels are not known.
    const Surface plain = window(2, Rect(100, 100, 400, 300));
    EXPECT_EQ(WindowSnowGeometry::onScreen({plain}, screens[1].frame, screens[1].pixels, 2.0).front().frame,
              plain.frame);
    Surface read = window(3, Rect(100, 100, 400, 300));
    read.pixels = Rect(1000, 100, 400, 300);
    EXPECT_EQ(WindowSnowGeometry::onScreen({read}, screens[1].frame, Rect(), 2.0).front().frame, read.frame);
}
