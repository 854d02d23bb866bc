// The full-screen rule and the coverage rule against made-up window lists.
#include "core/ScreenOcclusion.h"

#include <gtest/gtest.h>

namespace {

// The two screens stand side by side: the first ends at x = 1920, where the second begins and runs
// on to 3200.
const Rect screen(0, 0, 1920, 1080);
const Rect second(1920, 0, 1280, 1024);

OcclusionWindow win(Rect frame, bool fullscreen = false, bool ignored = false)
{
    // Frame and client area are the same rectangle, as for a window without a title bar.
    return OcclusionWindow{frame, frame, fullscreen, ignored};
}

// A desktop program's own window (ignored as an application window).
OcclusionWindow desktopWindow(Rect frame)
{
    return OcclusionWindow{frame, frame, false, true, true};
}

// A decorated window: the client area sits inside a 20 px title bar.
OcclusionWindow decorated(Rect frame)
{
    // For the whole screen this gives a client area of 1918 x 1055 at (1, 20). It falls short of
    // the screen on every side while the frame still fills it, so the window covers without being
    // full-screen.
    return OcclusionWindow{frame, Rect(frame.minX() + 1, frame.minY() + 20, frame.width() - 2, frame.height() - 25),
        false, false};
}

} // namespace

TEST(OcclusionRule, ScreenVisibilityFromWindowList)
{
    struct Case
    {
        const char* name;
        std::vector<OcclusionWindow> windows; // bottom to top
        // First whether a full-screen window takes the screen, then whether windows cover it. Each
        // row that expects the first expects the second too.
        ScreenVisibility expected;
    };
    // A full-screen window counts at any depth unless it is ignored or lies below a desktop window
    // filling the screen. Such a desktop window cuts off what is under it: with the left half
    // below it, only the right 960 columns count. Coverage is judged by the union of the frames,
    // not by their summed areas. The four quarters add up to more than the screen because they
    // overlap, the gap row leaves just column 959 bare, and the hole row leaves 100 x 100 pixels
    // at (900, 500).
    const Case cases[] = {
        {"no windows", {}, {false, false}},
        {"small window", {win(Rect(100, 100, 400, 300))}, {false, false}},
        {"marked full-screen on top", {win(Rect(100, 100, 400, 300)), win(screen, true)}, {true, true}},
        {"client area covering the screen", {win(Rect(0, 0, 1920, 1080))}, {true, true}},
        {"larger than the screen", {win(Rect(-10, -10, 1940, 1100))}, {true, true}},
        {"maximised with a title bar is not full-screen", {decorated(screen)}, {false, true}},
        {"dialog above a full-screen window", {win(screen, true), win(Rect(700, 400, 300, 200))}, {true, true}},
        {"full-screen below a normal window", {win(screen, true), win(Rect(0, 0, 50, 50))}, {true, true}},
        {"unmarked full-screen below a chat window", {win(screen), decorated(Rect(1400, 600, 500, 450))},
            {true, true}},
        {"full-screen deep in the stack",
            {win(Rect(0, 0, 800, 600)), win(screen, true), decorated(Rect(100, 100, 600, 400)),
                win(Rect(1500, 0, 400, 300))},
            {true, true}},
        {"minimised full-screen window", {win(screen, true, true)}, {false, false}},
        {"minimised full-screen below a chat window", {win(screen, true, true), decorated(Rect(1400, 600, 500, 450))},
            {false, false}},
        {"full-screen below the desktop's window", {win(screen, true), desktopWindow(screen)}, {false, false}},
        {"full-screen above the desktop's window", {desktopWindow(screen), win(screen, true)}, {true, true}},
        {"full-screen below a small desktop-type window",
            {win(screen, true), desktopWindow(Rect(1600, 0, 320, 200))}, {true, true}},
        {"windows below the desktop's window cover nothing",
            {win(Rect(0, 0, 960, 1080)), desktopWindow(screen), win(Rect(960, 0, 960, 1080))}, {false, false}},
        {"full-screen on the other screen only", {win(second, true)}, {false, false}},
        {"two halves cover", {win(Rect(0, 0, 960, 1080)), win(Rect(960, 0, 960, 1080))}, {false, true}},
        {"two halves with a gap", {win(Rect(0, 0, 959, 1080)), win(Rect(960, 0, 960, 1080))}, {false, false}},
        {"four quarters overlapping",
            {win(Rect(0, 0, 1000, 600)), win(Rect(900, 0, 1020, 600)), win(Rect(0, 500, 1000, 580)),
                win(Rect(900, 500, 1020, 580))},
            {false, true}},
        {"a hole in the middle",
            {win(Rect(0, 0, 1920, 500)), win(Rect(0, 600, 1920, 480)), win(Rect(0, 500, 900, 100)),
                win(Rect(1000, 500, 920, 100))},
            {false, false}},
        {"ignored windows never cover", {win(screen, false, true)}, {false, false}},
    };
    // A failing row prints its name and the rest still run.
    for (const Case& c : cases)
        EXPECT_EQ(ScreenOcclusion::evaluate(screen, c.windows), c.expected) << c.name;
}

TEST(OcclusionRule, EachScreenOnItsOwn)
{
    // A full-screen window on the second screen, a chat window above it on
    // the first: only the second is taken.
    const std::vector<OcclusionWindow> windows{
        win(Rect(100, 100, 400, 300)), win(second, true), decorated(Rect(1500, 200, 300, 400))};
    // Both screens are judged against one shared window list, and the results come back in the
    // order of the screens.
    const std::vector<ScreenVisibility> result = ScreenOcclusion::evaluate({screen, second}, windows);
    // Stops here on a wrong size, since the next lines index into the result.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], (ScreenVisibility{false, false}));
    EXPECT_EQ(result[1], (ScreenVisibility{true, true}));
    // The type is spelled out because evaluate also takes a single Rect. No screens give no
    // results, whatever the windows.
    EXPECT_TRUE(ScreenOcclusion::evaluate(std::vector<Rect>{}, windows).empty());
}

TEST(OcclusionRule, CoverageEdges)
{
    // An empty area never counts as covered, an empty list covers nothing, and an empty rectangle
    // in the list does not spoil the cover given by the others.
    EXPECT_FALSE(ScreenOcclusion::covers(Rect(), {screen}));
    EXPECT_FALSE(ScreenOcclusion::covers(screen, {}));
    EXPECT_TRUE(ScreenOcclusion::covers(screen, {Rect(), screen}));
    // Many small tiles, exactly edge to edge.
    std::vector<Rect> tiles;
    // 16 columns by 9 rows make 144 tiles that meet without overlapping, so shared edges must not
    // count as gaps.
    for (int x = 0; x < 1920; x += 120)
        for (int y = 0; y < 1080; y += 120)
            tiles.emplace_back(x, y, 120, 120);
    EXPECT_TRUE(ScreenOcclusion::covers(screen, tiles));
    // The last tile added is the bottom right one, at (1800, 960); without it that corner is bare.
    tiles.pop_back();
    EXPECT_FALSE(ScreenOcclusion::covers(screen, tiles));
}
