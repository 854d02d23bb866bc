#include "Tarvo/Snow/WindowTracker.h"

#include <gtest/gtest.h>

namespace {

WindowTracker::RawWindow raw(uint32_t id, std::optional<Rect> bounds, std::optional<int32_t> pid = 500)
{
    WindowTracker::RawWindow w;
    w.id = id;
    w.bounds = bounds;
    w.pid = pid;
    return w;
}

} // namespace

TEST(WindowTracker, RawWindowsBecomeSurfaces)
{
    auto hidden = raw(3, Rect(0, 0, 800, 600));
    hidden.viewable = false;
    auto elsewhere = raw(4, Rect(0, 0, 800, 600));
    elsewhere.onCurrentDesktop = false;
    auto panel = raw(5, Rect(0, 1040, 1920, 40));
    panel.layer = 1;
    auto below = raw(6, Rect(0, 0, 800, 600));
    below.layer = -1;
    auto faint = raw(7, Rect(0, 0, 800, 600));
    faint.alpha = 0.5;
    const std::vector<WindowTracker::RawWindow> list{
        raw(1, Rect(100, 50, 800, 600)),
        raw(2, std::nullopt), // unreadable
        hidden,
        elsewhere,
        panel,
        below,
        faint,
        raw(8, Rect(0, 0, 800, 600), 42), // our own settings window
        raw(9, Rect(0, 0, 800, 600), 42), // one of our overlays
        raw(10, Rect(300, 300, 500, 400), std::nullopt),
    };
    const auto surfaces = WindowTracker::surfaces(list, 1080, {}, 42, {9});
    std::vector<uint32_t> ids;
    for (const auto& s : surfaces)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 5, 7, 8, 10}));
    // Bounds (100, 50, 800, 600) under a desktop 1080 tall: y up from 430.
    EXPECT_EQ(surfaces[0].frame, Rect(100, 430, 800, 600));
    EXPECT_TRUE(surfaces[0].acceptsSnow);
    EXPECT_FALSE(surfaces[1].acceptsSnow); // a panel only hides snow
    EXPECT_FALSE(surfaces[2].acceptsSnow); // translucent
    EXPECT_FALSE(surfaces[3].acceptsSnow); // ours
    EXPECT_TRUE(surfaces[4].acceptsSnow);
    EXPECT_EQ(surfaces[4].ownerPID, std::nullopt);
}

TEST(WindowTracker, DevicePixelsBecomePointsOfTheirScreen)
{
    // One screen at scale 2.
    const std::vector<DesktopCoordinates::ScreenScale> single{{QRect(0, 0, 1920, 1080), 2.0}};
    auto surfaces = WindowTracker::surfaces({raw(1, Rect(200, 100, 1600, 1200))}, 1080, single, 42, {});
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].frame, Rect(100, 1080 - 650, 800, 600));

    // Two monitors of 800x1000 device pixels side by side, the right one at
    // scale 2: Qt keeps its left edge at 800 and halves its size. A window at
    // device x 1000 on it lies 100 points into it, at 900.
    const std::vector<DesktopCoordinates::ScreenScale> mixed{{QRect(0, 0, 800, 1000), 1.0},
                                                             {QRect(800, 0, 400, 500), 2.0}};
    surfaces = WindowTracker::surfaces(
        {raw(1, Rect(1000, 200, 400, 200)), raw(2, Rect(100, 200, 400, 200))}, 1000, mixed, 42, {});
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].frame, Rect(900, 1000 - 200, 200, 100));
    EXPECT_EQ(surfaces[1].frame, Rect(100, 1000 - 400, 400, 200));
}

TEST(WindowTracker, AttachedDialogsAreClassified)
{
    // A dialog of the same program in front of its main window, near its
    // top: it loses its snow.
    const auto surfaces = WindowTracker::surfaces(
        {raw(2, Rect(150, 140, 500, 420)), raw(1, Rect(100, 100, 800, 600))}, 1080, {}, 42, {});
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_FALSE(surfaces[0].acceptsSnow);
    EXPECT_TRUE(surfaces[1].acceptsSnow);
}

TEST(WindowTracker, OrderIsTheServersStackingNotTheList)
{
    // Listed in the order they were mapped (as herbstluftwm lists tiles):
    // the upper tile first, the lower one after it, though the server stacks
    // the upper tile's frame above the lower one's. Two clients in one frame
    // and a window whose frame is not known keep their order in the list.
    auto at = [](uint32_t id, int position) {
        auto w = raw(id, Rect(0, 0, 800, 600));
        w.stackPosition = position;
        return w;
    };
    std::vector<WindowTracker::RawWindow> list{at(1, 7), at(2, 4), at(3, 9), at(4, 9), at(5, -1), at(6, 2)};
    WindowTracker::orderAsStacked(list);
    std::vector<uint32_t> ids;
    for (const auto& w : list)
        ids.push_back(w.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 6, 2, 1, 3, 4}));
}
