/*
 * Tests how dragging a window throws the snow off it. Drag::make picks the window under the press,
 * and update then compares later positions of window and pointer with a base point, giving a throw
 * when the move is far, fast and recent enough and the pointer went along. A drag is finished
 * after one throw, or once its window is gone, resized or without snow. watchDrag wraps both steps
 * for a caller that ticks, and depthAfterThrow gives the snow left behind. Coordinates have y
 * growing upwards, so a window's top edge is its largest y.
 */
#include "core/WindowAvalanche.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using Surface = WindowSnowGeometry::Surface;

Surface surface(uint32_t id, Rect frame, bool accepts = true)
{
    Surface s;
    s.id = id;
    s.frame = frame;
    s.acceptsSnow = accepts;
    s.ownerPID = 100 + int32_t(id);
    return s;
}

// A window 800 x 600 whose top edge is at y 700.
const Rect window(100, 100, 800, 600);

// The band reaches from just under the top edge to 46 pt below it, here y 654 up to but not
// including 700. The stack runs front to back, and the first window containing the press decides
// alone: if it has no snow, or the press is below its band, the windows behind it are not tried.
TEST(AvalancheDragStart, PressMustLieInTheFrontWindowsTitleBand)
{
    struct Case
    {
        const char* name;
        std::vector<Surface> stack;
        Point press;
        std::optional<uint32_t> drag;
    };
    // In the cases with window 3 in front, the press at y 680 is 70 pt below a top of 750 and
    // starts nothing, but 10 pt below a top of 690 and starts a drag of window 3. Window 7 behind
    // would accept both.
    const Case cases[] = {
        {"46 pt below the top", {surface(7, window)}, {400, 654}, 7u},
        {"just below the top edge", {surface(7, window)}, {400, 699.5}, 7u},
        {"47 pt below the top", {surface(7, window)}, {400, 653}, std::nullopt},
        // Containment is half-open: the top edge itself is outside.
        {"on the top edge", {surface(7, window)}, {400, 700}, std::nullopt},
        {"outside every window", {surface(7, window)}, {50, 690}, std::nullopt},
        {"front window without snow over a snowy one",
         {surface(3, Rect(300, 600, 300, 200), false), surface(7, window)},
         {400, 690},
         std::nullopt},
        {"front window whose top is far above the press", {surface(3, Rect(300, 300, 300, 450)), surface(7, window)},
         {400, 680}, std::nullopt},
        {"front snowy window whose top is just above the press",
         {surface(3, Rect(300, 300, 300, 390)), surface(7, window)},
         {400, 680},
         3u},
        {"front window beside the press", {surface(3, Rect(0, 0, 50, 50), false), surface(7, window)},
         {400, 690}, 7u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drag = WindowAvalanche::Drag::make(c.press, 5.0, c.stack);
        // Stops on a mismatch, so c.drag surely holds a value where it is dereferenced below.
        ASSERT_EQ(drag.has_value(), c.drag.has_value());
        if (drag) {
            EXPECT_EQ(drag->id(), *c.drag);
            EXPECT_EQ(drag->pointer(), c.press);
            EXPECT_EQ(drag->time(), 5.0);
            EXPECT_FALSE(drag->isFinished());
        }
    }
}

// One sample of a drag: the time and how far the window and the pointer have
// moved since the press; a window may also change its size.
struct Sample
{
    double t;
    Point window;
    Point pointer;
    // The default equals the size at the press, so a sample that leaves it out means no resize.
    Size size = Size{800, 600};
    bool accepts = true;
};

struct DragCase
{
    const char* name;
    std::vector<Sample> samples;
    int firesAt; // index of the sample that throws, -1 for none
    // The expected throw, measured from the drag's current base and not from the press: after a
    // re-base at 10 pt, a window at 40 pt gives 30.
    Point delta = {};
};

Point follow(double dx, double dy) { return {dx, dy}; }

// Frames at 60 Hz moving the window (and the pointer with it) steadily by
// `total` over `duration`.
std::vector<Sample> steady(double total, double duration)
{
    std::vector<Sample> samples;
    // Rounded, because truncating a product that lands just under a whole number would lose a
    // frame. For 30 pt in 0.2 s this gives 12 frames of 2.5 pt.
    const int frames = int(std::lround(duration * 60.0));
    for (int i = 1; i <= frames; ++i) {
        const double x = total * i / frames;
        samples.push_back({i / 60.0, {x, 0}, {x, 0}});
    }
    return samples;
}

void runDrag(const DragCase& c)
{
    SCOPED_TRACE(c.name);
    const Point press{400, 680};
    auto drag = WindowAvalanche::Drag::make(press, 0.0, std::vector{surface(7, window)});
    ASSERT_TRUE(drag);
    for (size_t i = 0; i < c.samples.size(); ++i) {
        const Sample& s = c.samples[i];
        const Rect moved(window.minX() + s.window.x, window.minY() + s.window.y, s.size.width, s.size.height);
        // An unrelated window stands in front, so the drag has to find its own by id and not by
        // position in the stack.
        const std::vector stack{surface(2, Rect(0, 0, 20, 20)), surface(7, moved, s.accepts)};
        const auto fired = drag->update({press.x + s.pointer.x, press.y + s.pointer.y}, s.t, stack);
        if (int(i) == c.firesAt) {
            ASSERT_TRUE(fired) << "sample " << i;
            EXPECT_EQ(fired->id, 7u);
            EXPECT_DOUBLE_EQ(fired->delta.x, c.delta.x);
            EXPECT_DOUBLE_EQ(fired->delta.y, c.delta.y);
            EXPECT_TRUE(drag->isFinished());
        } else {
            EXPECT_FALSE(fired) << "sample " << i;
        }
    }
    // A drag that did not fire may still be live, and the far move below could rightly throw it.
    if (c.firesAt < 0)
        return;
    // A fired drag stays finished: the same press never throws twice.
    const Rect far(window.minX() + 500, window.minY(), 800, 600);
    // 500 pt in 0.05 s with the pointer along would fire a fresh drag from this press, so only the
    // finished state keeps it quiet.
    EXPECT_FALSE(drag->update({press.x + 500, press.y}, 0.05, std::vector{surface(7, far)}));
}

TEST(AvalancheDragUpdate, ThrowsOnlyAFastFarMoveThatThePointerFollows)
{
    // A throw needs at least 22 pt, at least 850 pt/s, at most 0.13 s since the base, and a
    // pointer close enough behind. The cases near a limit break one rule at a time: 21 pt in 0.01
    // s is 2100 pt/s but too short, and 200 pt in 0.1301 s is fast but too late. With no time
    // passed there is no speed to judge, so nothing fires. A sample is judged before the base
    // moves, otherwise the throw at 0.13 s would measure no movement.
    const DragCase cases[] = {
        {"30 pt in 0.02 s", {{0.02, follow(30, 0), follow(30, 0)}}, 0, {30, 0}},
        {"30 pt up and sideways in 0.02 s", {{0.02, follow(18, 24), follow(18, 24)}}, 0, {18, 24}},
        {"30 pt spread over 0.2 s", steady(30, 0.2), -1},
        {"21 pt in 0.01 s", {{0.01, follow(21, 0), follow(21, 0)}}, -1},
        {"22 pt in 0.02 s", {{0.02, follow(22, 0), follow(22, 0)}}, 0, {22, 0}},
        {"no time passed", {{0.0, follow(40, 0), follow(40, 0)}}, -1},
        // 106.25 pt in 0.125 s is exactly 850 pt/s.
        {"at the slowest speed", {{0.125, follow(106.25, 0), follow(106.25, 0)}}, 0, {106.25, 0}},
        {"just below the slowest speed", {{0.125, follow(106.2, 0), follow(106.2, 0)}}, -1},
        {"fast at the last moment", {{0.13, follow(200, 0), follow(200, 0)}}, 0, {200, 0}},
        {"fast but too late", {{0.1301, follow(200, 0), follow(200, 0)}}, -1},
        // The pointer may lag 10 pt for moves under 33.3 pt, 0.3 x the move
        // above that, 32 pt at most.
        {"lag of 10 on a 30 pt move", {{0.02, follow(30, 0), follow(20, 0)}}, 0, {30, 0}},
        {"lag of 10.5 on a 30 pt move", {{0.02, follow(30, 0), follow(19.5, 0)}}, -1},
        {"lag of 14.9 on a 50 pt move", {{0.02, follow(50, 0), follow(50, 14.9)}}, 0, {50, 0}},
        {"lag of 15.5 on a 50 pt move", {{0.02, follow(50, 0), follow(50, 15.5)}}, -1},
        {"lag of 32 on a 200 pt move", {{0.02, follow(200, 0), follow(168, 0)}}, 0, {200, 0}},
        {"lag of 33 on a 200 pt move", {{0.02, follow(200, 0), follow(167, 0)}}, -1},
        {"pointer left behind", {{0.02, follow(60, 0), follow(0, 0)}}, -1},
        {"window resized, then thrown",
         {{0.01, follow(0, 0), follow(0, 0), Size{801, 600}}, {0.02, follow(30, 0), follow(30, 0)}},
         -1},
        {"window lost its snow, then thrown",
         {{0.01, follow(0, 0), follow(0, 0), Size{800, 600}, false}, {0.02, follow(30, 0), follow(30, 0)}},
         -1},
        // The base moves on every 0.085 s, so a late burst counts from there.
        {"still for 0.09 s, then a burst",
         {{0.09, follow(0, 0), follow(0, 0)}, {0.10, follow(30, 0), follow(30, 0)}},
         1,
         {30, 0}},
        {"still for 0.08 s, then the same burst",
         {{0.08, follow(0, 0), follow(0, 0)}, {0.10, follow(30, 0), follow(30, 0)}},
         -1},
        {"slow, then fast after a re-base",
         {{0.05, follow(5, 0), follow(5, 0)}, {0.09, follow(10, 0), follow(10, 0)}, {0.11, follow(40, 0), follow(40, 0)}},
         2,
         {30, 0}},
    };
    // Traced for the bursts: a sample at 0.09 s moves the base, so 30 pt by 0.10 s is 3000 pt/s. A
    // sample at 0.08 s does not, so the same 30 pt counts over 0.10 s, only 300 pt/s.
    for (const DragCase& c : cases)
        runDrag(c);
}

TEST(AvalancheDragUpdate, AWindowThatWentAwayEndsTheWatch)
{
    auto drag = WindowAvalanche::Drag::make({400, 680}, 0.0, std::vector{surface(7, window)});
    ASSERT_TRUE(drag);
    // Window 8 has the very same frame, but the id decides, so window 7 counts as gone.
    EXPECT_FALSE(drag->update({400, 680}, 0.01, std::vector{surface(8, window)}));
    EXPECT_TRUE(drag->isFinished());
    // Window 7 comes back with a move of 30 pt in 0.02 s, which a live drag would throw; a
    // finished one does not pick it up again.
    const Rect moved = window.offsetBy(30, 0);
    EXPECT_FALSE(drag->update({430, 680}, 0.02, std::vector{surface(7, moved)}));
}

TEST(AvalancheDragWatch, FollowsTheControllersTick)
{
    const std::vector stack{surface(7, window)};
    // 30 pt in the 0.02 s between the two calls is 1500 pt/s, so the move itself qualifies and
    // only the flags decide.
    const std::vector moved{surface(7, window.offsetBy(30, 0))};
    const Point press{400, 680};
    const Point dragged{430, 680};

    struct Case
    {
        const char* name;
        bool allowed;
        bool avalancheRunning;
        bool throws;
    };
    const Case cases[] = {
        {"allowed", true, false, true},
        {"not allowed", false, false, false},
        {"another avalanche still runs", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<WindowAvalanche::Drag> drag;
        EXPECT_FALSE(WindowAvalanche::watchDrag(drag, c.allowed, press, true, 0.0, stack, c.avalancheRunning));
        // A running avalanche does not prevent the watch from starting; it suppresses the throw
        // later, and that uses up the drag, so the snow cannot come down belatedly once the other
        // avalanche ends.
        EXPECT_EQ(drag.has_value(), c.allowed);
        const auto fired = WindowAvalanche::watchDrag(drag, c.allowed, dragged, false, 0.02, moved, c.avalancheRunning);
        ASSERT_EQ(fired.has_value(), c.throws);
        if (fired) {
            EXPECT_EQ(fired->id, 7u);
            EXPECT_EQ(fired->delta, (Point{30, 0}));
        }
        if (drag) {
            // Dropped or thrown, the drag is spent either way.
            EXPECT_TRUE(drag->isFinished());
        }
    }

    // A button up (no pointer) changes nothing; a press outside any title
    // band watches nothing.
    std::optional<WindowAvalanche::Drag> drag;
    EXPECT_FALSE(WindowAvalanche::watchDrag(drag, true, std::nullopt, true, 0.0, stack, false));
    EXPECT_FALSE(drag);
    // This point is inside the window but 400 pt below its top, far outside the 46 pt band.
    EXPECT_FALSE(WindowAvalanche::watchDrag(drag, true, Point{400, 300}, true, 0.0, stack, false));
    EXPECT_FALSE(drag);
    // With no drag held, even a fast move gives no throw.
    EXPECT_FALSE(WindowAvalanche::watchDrag(drag, true, dragged, false, 0.02, moved, false));
}

TEST(AvalancheDepth, AThrowTakesSnowButLeavesSome)
{
    struct Case
    {
        std::optional<double> before;
        double after;
    };
    // A throw takes 0.18 but leaves at least 0.12: 0.8 becomes 0.62, while 0.25 would drop to 0.07
    // and is held at 0.12. At 0.3 both rules meet. No known depth gives 0.37, the same as a depth
    // of 0.55 would.
    const Case cases[] = {{0.25, 0.12}, {0.8, 0.62}, {1.0, 0.82}, {0.3, 0.12}, {0.12, 0.12}, {std::nullopt, 0.37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? *c.before : -1.0);
        EXPECT_NEAR(WindowAvalanche::depthAfterThrow(c.before), c.after, 1e-12);
    }
}

} // namespace
