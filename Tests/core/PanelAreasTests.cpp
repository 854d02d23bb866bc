#include "core/PanelAreas.h"

#include <gtest/gtest.h>

TEST(PanelAreas, StrutsReserveTheirStripsOnEverySide)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> strut;
        std::vector<Rect> strips;
    } cases[] = {
        // IceWM's taskbar along the bottom of a 1920 x 1080 root.
        {"bottom partial", {0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1919}, {Rect(0, 1054, 1920, 26)}},
        // A top bar on the left half only.
        {"top partial", {0, 0, 27, 0, 0, 0, 0, 0, 0, 959, 0, 0}, {Rect(0, 0, 960, 27)}},
        {"left and right", {48, 30, 0, 0, 100, 599, 0, 1079, 0, 0, 0, 0},
            {Rect(0, 100, 48, 500), Rect(1890, 0, 30, 1080)}},
        // The old four-value form spans the whole edge.
        {"plain", {0, 0, 0, 40}, {Rect(0, 1040, 1920, 40)}},
        // An empty span is read as the whole edge.
        {"empty span", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0}, {Rect(0, 1040, 1920, 40)}},
        {"nothing reserved", {0, 0, 0, 0}, {}},
        {"wrong length", {0, 0, 26}, {}},
        // A strip larger than the root is cut to it.
        {"too deep", {0, 0, 0, 5000}, {Rect(0, 0, 1920, 1080)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelAreas::strutRects(c.strut, 1920, 1080), c.strips) << c.name;
}

TEST(PanelAreas, WorkAreaLeavesBandsAlongTheEdges)
{
    const Rect monitor(0, 0, 1920, 1080);
    // IceWM: the work area ends at 1054.
    EXPECT_EQ(PanelAreas::outsideWorkArea(monitor, Rect(0, 0, 1920, 1054)),
              std::vector<Rect>{Rect(0, 1054, 1920, 26)});
    // GNOME Shell's top bar and a dock at the left.
    EXPECT_EQ(PanelAreas::outsideWorkArea(monitor, Rect(64, 27, 1856, 1053)),
              (std::vector<Rect>{Rect(0, 0, 1920, 27), Rect(0, 27, 64, 1053)}));
    EXPECT_TRUE(PanelAreas::outsideWorkArea(monitor, monitor).empty());
    // A work area that misses the monitor says nothing about it.
    EXPECT_TRUE(PanelAreas::outsideWorkArea(Rect(1920, 0, 1280, 800), Rect(0, 0, 1920, 1054)).empty());
    // Of two monitors, the second keeps its own bottom edge.
    EXPECT_EQ(PanelAreas::outsideWorkArea(Rect(1920, 0, 1280, 800), Rect(0, 0, 3200, 1054)), std::vector<Rect>{});
}

TEST(PanelAreas, DesktopWorkAreaCountsOnlyWhereNoStrutAccountsForIt)
{
    // Two 1920 x 1080 monitors side by side, a root of 3840 x 1080.
    const std::vector<uint32_t> firstBottom{0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0, 1919};
    const std::vector<uint32_t> secondBottom{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1920, 3839};
    const struct
    {
        const char* name;
        Rect workArea;
        std::vector<std::vector<uint32_t>> struts;
        Rect left;
    } cases[] = {
        // Plasma's panel on the first monitor narrows the desktop's area on
        // both; its strut holds the first monitor's floor itself.
        {"panel on the first", Rect(0, 0, 3840, 1036), {firstBottom}, Rect(0, 0, 3840, 1080)},
        {"panel on the second", Rect(0, 0, 3840, 1050), {secondBottom}, Rect(0, 0, 3840, 1080)},
        {"one on each", Rect(0, 0, 3840, 1036), {firstBottom, secondBottom}, Rect(0, 0, 3840, 1080)},
        // The plain four-value form.
        {"plain strut", Rect(0, 0, 3840, 1036), {{0, 0, 0, 44}}, Rect(0, 0, 3840, 1080)},
        // A bar no strut tells of (a shell's own, at the top) stays; so does
        // the part of an edge deeper than any strut on it.
        {"shell's own top bar", Rect(0, 27, 3840, 1009), {firstBottom}, Rect(0, 27, 3840, 1053)},
        {"deeper than the strut", Rect(0, 0, 3840, 1030), {secondBottom}, Rect(0, 0, 3840, 1030)},
        {"no struts", Rect(0, 0, 3840, 1036), {}, Rect(0, 0, 3840, 1036)},
        // Side docks: a left dock's strut, and a right edge no strut reaches.
        {"side docks", Rect(64, 0, 3736, 1080), {{64, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}},
            Rect(0, 0, 3800, 1080)},
        // A strut of the wrong length tells nothing.
        {"broken strut", Rect(0, 0, 3840, 1036), {{0, 0, 0}}, Rect(0, 0, 3840, 1036)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelAreas::beyondStruts(c.workArea, 3840, 1080, c.struts), c.left) << c.name;
}

TEST(PanelAreas, PerMonitorWorkAreaWinsOverTheDesktopsOne)
{
    const Rect left(0, 0, 1920, 1080);
    const Rect right(1920, 0, 1280, 800);
    const std::vector<Rect> perMonitor{Rect(0, 27, 1920, 1053), Rect(1920, 0, 1280, 770)};
    EXPECT_EQ(PanelAreas::workAreaFor(left, perMonitor, Rect(0, 27, 3200, 743)), Rect(0, 27, 1920, 1053));
    EXPECT_EQ(PanelAreas::workAreaFor(right, perMonitor, Rect(0, 27, 3200, 743)), Rect(1920, 0, 1280, 770));
    EXPECT_EQ(PanelAreas::workAreaFor(left, {}, Rect(0, 0, 1920, 1054)), Rect(0, 0, 1920, 1054));
    EXPECT_FALSE(PanelAreas::workAreaFor(left, {}, std::nullopt));
}

TEST(PanelAreas, BarsAlongTheEdgesNarrowTheFreeArea)
{
    const Rect monitor(0, 0, 1920, 1080);
    const struct
    {
        const char* name;
        std::vector<Rect> panels;
        Rect free;
    } cases[] = {
        {"none", {}, monitor},
        {"bottom taskbar", {Rect(0, 1054, 1920, 26)}, Rect(0, 0, 1920, 1054)},
        // A dock in the middle of the bottom edge raises the floor too.
        {"bottom dock", {Rect(700, 1016, 520, 64)}, Rect(0, 0, 1920, 1016)},
        {"top bar and left dock", {Rect(0, 0, 1920, 27), Rect(0, 27, 64, 1053)}, Rect(64, 27, 1856, 1053)},
        {"right bar", {Rect(1880, 0, 40, 1080)}, Rect(0, 0, 1880, 1080)},
        // The deepest of two bottom bars counts.
        {"two bottom bars", {Rect(0, 1054, 1920, 26), Rect(0, 1040, 800, 40)}, Rect(0, 0, 1920, 1040)},
        // Panels on another monitor, or floating away from every edge.
        {"elsewhere", {Rect(1920, 1054, 1280, 26), Rect(600, 400, 300, 40)}, monitor},
        // A bar that would leave nothing is no bar.
        {"whole monitor", {Rect(0, 0, 1920, 1080)}, monitor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelAreas::freeArea(monitor, c.panels), c.free) << c.name;
}
