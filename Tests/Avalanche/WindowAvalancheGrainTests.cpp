#include "core/WindowAvalanche.h"

#include "Avalanche/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Field = WindowAvalanche::Field;
using Grain = WindowAvalanche::Grain;
using Ledge = WindowAvalanche::Ledge;
using Surface = WindowSnowGeometry::Surface;

constexpr double frame = 1.0 / 60.0;

Surface surface(uint32_t id, Rect rect, bool accepts = true)
{
    Surface s;
    s.id = id;
    s.frame = rect;
    s.acceptsSnow = accepts;
    return s;
}

Field field(double width, std::vector<Ledge> ledges = {}, std::optional<Ledge> dock = std::nullopt)
{
    Field f(width);
    f.ledges = std::move(ledges);
    f.dock = dock;
    return f;
}

// Advances one grain frame by frame until it is removed or `limit` seconds
// have passed; gives every support it rested on, in order, and whether it
// was removed.
struct Path
{
    std::vector<uint32_t> supports;
    bool removed = false;
    Grain last;
};

Path fly(Grain grain, const Field& f, double limit = 3.0)
{
    Path path{{}, false, grain};
    for (double t = 0; t < limit; t += frame) {
        const std::optional<uint32_t> before = grain.support;
        if (!grain.advance(frame, f)) {
            path.removed = true;
            break;
        }
        if (grain.support && grain.support != before)
            path.supports.push_back(*grain.support);
        path.last = grain;
    }
    return path;
}

TEST(AvalancheField, IsBuiltFromCapsWindowsAndTheDock)
{
    // The second of two screens, 1440 x 900, to the right of the first.
    const Rect screen(1920, 0, 1440, 900);
    const std::vector<SnowCap> caps{{0, {Rect(0, -1, 1440, 8)}, 0.25, 0, 0},
                                    {7, {Rect(100, 598, 200, 6), Rect(400, 598, 150, 6)}, 0.5, 56, 600}};
    const std::vector tracked{surface(9, Rect(2000, 100, 300, 300), false), surface(7, Rect(1976, 200, 700, 400)),
                              surface(4, Rect(100, 100, 500, 500))};

    const Field f = WindowAvalanche::makeField(caps, tracked, screen, Rect(2000, 0, 800, 70), 5.5);

    EXPECT_EQ(f.floor, (Ledge{0, {0, 1440}, 5.5}));
    EXPECT_EQ(f.ledges, (std::vector<Ledge>{{7, {100, 300}, 604}, {7, {400, 550}, 604}}));
    // Every window on this screen, snowy or not, moved into the screen and
    // grown by 4 pt; the one on the other screen is left out.
    EXPECT_EQ(f.blockers, (std::vector<Rect>{Rect(76, 96, 308, 308), Rect(52, 196, 708, 408)}));
    ASSERT_TRUE(f.dock);
    EXPECT_EQ(*f.dock, (Ledge{WindowAvalanche::dockID, {94, 866}, 74}));
}

TEST(AvalancheField, DockLedgeOnlyWhereTheDockShows)
{
    const Rect screen(0, 0, 1000, 800);
    struct Case
    {
        const char* name;
        std::optional<Rect> dock;
        std::optional<Ledge> ledge;
    };
    const Case cases[] = {
        {"no dock", std::nullopt, std::nullopt},
        {"narrow dock", Rect(200, 0, 60, 50), Ledge{WindowAvalanche::dockID, {210.8, 249.2}, 54}},
        {"dock cut by the screen edge", Rect(900, 0, 300, 40), Ledge{WindowAvalanche::dockID, {914, 986}, 44}},
        {"dock on another screen", Rect(1200, 0, 300, 40), std::nullopt},
        {"dock touching the screen edge", Rect(1000, 0, 300, 40), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Field f = WindowAvalanche::makeField({}, {}, screen, c.dock, 3);
        ASSERT_EQ(f.dock.has_value(), c.ledge.has_value());
        if (f.dock) {
            EXPECT_EQ(f.dock->id, c.ledge->id);
            EXPECT_NEAR(f.dock->x.lower, c.ledge->x.lower, 1e-9);
            EXPECT_NEAR(f.dock->x.upper, c.ledge->x.upper, 1e-9);
            EXPECT_EQ(f.dock->y, c.ledge->y);
        }
    }
    EXPECT_EQ(Field(-20).floor, (Ledge{0, {0, 0}, 5}));
}

TEST(AvalancheField, GrainsBehindWindowsShowOnlyWhileTheyRestOnALedge)
{
    Field f = field(1000, {{7, {100, 300}, 604}, {8, {500, 700}, 404}}, Ledge{WindowAvalanche::dockID, {400, 600}, 74});
    // Window 7's grown rectangle, and a window in front covering part of
    // window 8's ledge and the dock.
    f.blockers = {Rect(96, 196, 208, 408), Rect(450, 50, 200, 380)};

    struct Case
    {
        const char* name;
        Point p;
        std::optional<uint32_t> support;
        bool visible;
    };
    const Case cases[] = {
        {"in the open", {50, 300}, std::nullopt, true},
        {"off the field's side", {1000.5, 300}, std::nullopt, false},
        {"flying behind a window", {200, 300}, std::nullopt, false},
        // Containment is half-open: the grown top edge is outside.
        {"on its window's ledge, on the grown edge", {200, 604}, 7u, true},
        {"on the ledge of a window behind one in front", {550, 404}, 8u, true},
        {"claims a ledge at another height", {550, 300}, 8u, false},
        {"claims a ledge it is not over", {460, 404}, 8u, false},
        {"claims the floor behind a window", {550, 60}, WindowAvalanche::floorID, false},
        {"on the dock behind a window", {500, 74}, WindowAvalanche::dockID, true},
        {"claims the dock off its ends", {620, 74}, WindowAvalanche::dockID, false},
        {"claims an unknown ledge", {550, 404}, 42u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.isVisible(c.p, c.support), c.visible);
    }
    f.dock.reset();
    EXPECT_FALSE(f.isVisible({500, 74}, WindowAvalanche::dockID));

    // Blockers follow the rectangle rules: a negative size is read in its
    // standard form, a null rectangle covers nothing.
    f.blockers = {Rect(304, 604, -208, -408)};
    EXPECT_FALSE(f.isVisible({200, 300}, std::nullopt));
    EXPECT_TRUE(f.isVisible({304, 300}, std::nullopt));
    f.blockers = {Rect::null()};
    EXPECT_TRUE(f.isVisible({200, 300}, std::nullopt));
}

TEST(AvalancheGrain, FallsUnderGravityAndSettlesOnTheFloor)
{
    const Field f = field(1000);
    Grain grain({100, 500}, 7, 30, 60);
    ASSERT_TRUE(grain.advance(frame, f));
    const double vy = 60 - 1600 * frame;
    EXPECT_DOUBLE_EQ(grain.vy, vy);
    EXPECT_DOUBLE_EQ(grain.point.x, 100 + 30 * frame);
    EXPECT_DOUBLE_EQ(grain.point.y, 500 + vy * frame);
    EXPECT_FALSE(grain.support);
    EXPECT_EQ(grain.opacity(), 1.0);

    // Dropped just above the floor: it lands on it exactly, at the point
    // where its path crosses it.
    Grain low({100, 5.2}, 7, 60, 0);
    ASSERT_TRUE(low.advance(frame, f));
    const double drop = 1600 * frame * frame;
    EXPECT_EQ(low.point.y, 5.0);
    EXPECT_DOUBLE_EQ(low.point.x, 100 + 60 * frame * 0.2 / drop);
    EXPECT_TRUE(low.settled);
    EXPECT_EQ(low.support, WindowAvalanche::floorID);
    EXPECT_EQ(low.contacts, 0);

    // Fully visible for 0.11 s, then it fades over 0.18 s and is gone.
    const Point rest = low.point;
    ASSERT_TRUE(low.advance(0.11, f));
    EXPECT_EQ(low.point, rest);
    EXPECT_NEAR(low.opacity(), 1.0, 1e-9);
    ASSERT_TRUE(low.advance(0.09, f));
    EXPECT_NEAR(low.opacity(), 0.5, 1e-9);
    ASSERT_TRUE(low.advance(0.089, f));
    EXPECT_NEAR(low.opacity(), 0.001 / 0.18, 1e-9);
    EXPECT_FALSE(low.advance(0.002, f));
}

TEST(AvalancheGrain, CatchesOnWindowLedgesButNotItsOwn)
{
    const Ledge own{7, {0, 1000}, 450};
    const Ledge below{8, {0, 1000}, 300};

    // Its own window's ledge is passed through.
    Path path = fly(Grain({500, 480}, 7, 0, 0), field(1000, {own}));
    EXPECT_EQ(path.supports, std::vector<uint32_t>{WindowAvalanche::floorID});

    // Another window's ledge holds it for 0.085 s, then it drops on.
    const Field f = field(1000, {own, below});
    Grain grain({500, 320}, 7, 40, 0);
    while (!grain.support)
        ASSERT_TRUE(grain.advance(frame, f));
    EXPECT_EQ(grain.support, 8u);
    EXPECT_EQ(grain.point.y, 300.0);
    EXPECT_FALSE(grain.settled);
    EXPECT_EQ(grain.contacts, 1);
    EXPECT_EQ(grain.vy, -105.0);
    EXPECT_DOUBLE_EQ(grain.vx, 40 * 0.78);
    EXPECT_EQ(grain.opacity(), 1.0);
    const Point rest = grain.point;
    ASSERT_TRUE(grain.advance(0.08, f));
    EXPECT_EQ(grain.point, rest);
    EXPECT_EQ(grain.support, 8u);
    ASSERT_TRUE(grain.advance(0.01, f)); // the rest runs out
    EXPECT_EQ(grain.point, rest);
    ASSERT_TRUE(grain.advance(frame, f));
    EXPECT_FALSE(grain.support);
    EXPECT_DOUBLE_EQ(grain.point.y, 300 + (-105 - 1600 * frame) * frame);
}

TEST(AvalancheGrain, TouchesAtMostThreeWindowLedges)
{
    const std::vector<Ledge> stairs{{1, {0, 1000}, 400}, {2, {0, 1000}, 320}, {3, {0, 1000}, 240},
                                    {4, {0, 1000}, 160}, {5, {0, 1000}, 80}};
    const Path toFloor = fly(Grain({500, 420}, 9, 10, 0), field(1000, stairs));
    EXPECT_EQ(toFloor.supports, (std::vector<uint32_t>{1, 2, 3, WindowAvalanche::floorID}));
    EXPECT_EQ(toFloor.last.contacts, 3);
    EXPECT_TRUE(toFloor.removed);

    const Path toDock = fly(Grain({500, 420}, 9, 10, 0), field(1000, stairs, Ledge{WindowAvalanche::dockID, {0, 1000}, 60}));
    EXPECT_EQ(toDock.supports, (std::vector<uint32_t>{1, 2, 3, WindowAvalanche::dockID}));
    EXPECT_TRUE(toDock.last.settled);
}

TEST(AvalancheGrain, TheHighestSurfaceCrossedInOneStepWins)
{
    // One long step from y 300 crosses everything given below it.
    struct Case
    {
        const char* name;
        std::vector<Ledge> ledges;
        std::optional<Ledge> dock;
        int contacts;
        uint32_t support;
        bool settled;
    };
    const Ledge low{8, {0, 1000}, 150};
    const Ledge high{9, {0, 1000}, 250};
    const Ledge dockLow{WindowAvalanche::dockID, {0, 1000}, 200};
    const Ledge dockHigh{WindowAvalanche::dockID, {0, 1000}, 280};
    const Ledge narrow{10, {0, 10}, 290};
    const Case cases[] = {
        {"two ledges", {low, high}, std::nullopt, 0, 9, false},
        {"a ledge above the dock", {low, high}, dockLow, 0, 9, false},
        {"the dock above the ledges", {low, high}, dockHigh, 0, WindowAvalanche::dockID, true},
        {"a ledge it passes beside", {narrow}, std::nullopt, 0, WindowAvalanche::floorID, true},
        {"ledges after three contacts", {low, high}, dockLow, 3, WindowAvalanche::dockID, true},
        {"after three contacts, no dock", {low, high}, std::nullopt, 3, WindowAvalanche::floorID, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grain grain({500, 300}, 7, 0, -1600);
        grain.contacts = c.contacts;
        ASSERT_TRUE(grain.advance(0.2, field(1000, c.ledges, c.dock)));
        EXPECT_EQ(grain.support, c.support);
        EXPECT_EQ(grain.settled, c.settled);
    }
}

TEST(AvalancheGrain, IsRemovedOffTheSideBelowTheFloorAndWhenOld)
{
    const Field f = field(1000);

    // Thrown past the right edge: gone on the first step that starts outside.
    Grain edge({999, 500}, 7, 85, 0);
    ASSERT_TRUE(edge.advance(frame, f));
    EXPECT_GT(edge.point.x, 1000);
    EXPECT_FALSE(edge.advance(frame, f));
    EXPECT_FALSE(Grain({-0.5, 500}, 7, 0, 0).advance(frame, f));

    // Landing on a ledge lower than the floor takes it out of the field.
    Grain sunk({500, 4.3}, 7, 0, 0);
    EXPECT_FALSE(sunk.advance(frame, field(1000, {{8, {0, 1000}, 4}})));

    // Nothing lives 2.35 s, even in the air.
    Grain high({500, 1e7}, 7, 0, 0);
    std::vector<Grain> grains{high};
    int removed = 0;
    WindowAvalanche::step(grains, f, 2.34, [&](size_t) { ++removed; });
    EXPECT_EQ(removed, 0);
    EXPECT_NEAR(grains.at(0).age(), 2.34, 1e-9);
    WindowAvalanche::step(grains, f, 0.02, [&](size_t) { ++removed; });
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(grains.empty());
}

TEST(AvalancheStep, SubStepsMakePathsIndependentOfTheFrameRate)
{
    const Field f = field(1000, {{8, {0, 1000}, 420}, {9, {0, 1000}, 300}}, Ledge{WindowAvalanche::dockID, {0, 1000}, 74});
    ScriptedRandom random(42u);
    const SnowCap cap{7, {Rect(100, 598, 300, 6)}, 0.5, 76, 600};
    std::vector<Grain> slow;
    for (const auto& launch : WindowAvalanche::launch(cap, {40, 0}, 0, random))
        slow.push_back(launch.grain);
    std::vector<Grain> fast = slow;

    auto ignore = [](size_t) {};
    for (int frameIndex = 0; frameIndex < 12; ++frameIndex) {
        WindowAvalanche::step(slow, f, 0.05, ignore);
        for (int i = 0; i < 3; ++i)
            WindowAvalanche::step(fast, f, frame, ignore);
        ASSERT_EQ(slow.size(), fast.size()) << "frame " << frameIndex;
        for (size_t i = 0; i < slow.size(); ++i) {
            EXPECT_NEAR(slow[i].point.x, fast[i].point.x, 1e-6);
            EXPECT_NEAR(slow[i].point.y, fast[i].point.y, 1e-6);
            EXPECT_EQ(slow[i].support, fast[i].support);
        }
    }
}

TEST(AvalancheStep, RemovesDoneGrainsLastToFirstWithTheirIndex)
{
    const Field f = field(1000);
    // The first and the third are off the field and go in the first
    // sub-step; the middle one keeps flying.
    std::vector<Grain> grains{Grain({-5, 500}, 7, 0, 0), Grain({500, 500}, 7, 0, 0), Grain({1005, 500}, 7, 0, 0)};
    std::vector<size_t> removed;
    WindowAvalanche::step(grains, f, 0.05, [&](size_t i) { removed.push_back(i); });
    EXPECT_EQ(removed, (std::vector<size_t>{2, 0}));
    ASSERT_EQ(grains.size(), 1u);
    EXPECT_NEAR(grains[0].age(), 0.05, 1e-12);

    // Nothing left: no more sub-steps, nothing to remove.
    std::vector<Grain> none;
    WindowAvalanche::step(none, f, 0.1, [&](size_t) { FAIL(); });
}

TEST(AvalancheLaunch, ThrowsFromTheTrailingEndOfAUsablePiece)
{
    // Pieces in view coordinates on a window whose top edge is at y 600.
    const SnowCap cap{7, {Rect(40, 598, 9.5, 6), Rect(60, 598, 200, 6), Rect(300, 598, 100, 6), Rect(420, 598, 8, 6)},
                      0.5, 16, 600};
    struct Case
    {
        const char* name;
        Point delta;
        double pointerX;
        double firstX; // where the first grain starts
        double direction;
    };
    const double step = 52.0 / 16.0;
    const Case cases[] = {
        // The window went right, so its snow flies off the left end.
        {"thrown right", {30, 0}, 420, 60 + 4 + 0.5 * step, -1},
        {"thrown left", {-30, 0}, 0, 400 - 4 - 0.5 * step, 1},
        {"thrown right and up, sideways enough", {7, 20}, 420, 60 + 4 + 0.5 * step, -1},
        // Mostly vertical: away from the pointer, measured from the middle
        // of the whole cap (40 to 428).
        {"thrown up, pointer right of the middle", {6.9, 20}, 235, 400 - 4 - 0.5 * step, 1},
        {"thrown down, pointer left of the middle", {0, -30}, 233, 60 + 4 + 0.5 * step, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random(7u);
        const auto launches = WindowAvalanche::launch(cap, c.delta, c.pointerX, random);
        ASSERT_EQ(launches.size(), size_t(WindowAvalanche::grainCount));
        EXPECT_DOUBLE_EQ(launches.front().grain.point.x, c.firstX);
        EXPECT_DOUBLE_EQ(launches.back().grain.point.x, c.firstX - c.direction * 15 * step);
        for (const auto& launch : launches) {
            EXPECT_EQ(launch.grain.source(), 7u);
            EXPECT_EQ(launch.grain.vx > 0 ? 1.0 : -1.0, c.direction);
            EXPECT_EQ(launch.grain.contacts, 0);
            EXPECT_FALSE(launch.grain.settled);
            EXPECT_FALSE(launch.grain.support);
        }
    }
}

TEST(AvalancheLaunch, SpreadsOverTheRunOfANarrowPiece)
{
    // A 20 pt piece: sixteen grains over the 12 pt that start 4 pt from its
    // (right) end.
    ScriptedRandom random(1u);
    const SnowCap narrow{3, {Rect(500, 98, 20, 6)}, 0.5, 476, 100};
    const auto launches = WindowAvalanche::launch(narrow, {0, 40}, 600, random);
    ASSERT_EQ(launches.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(launches[i].grain.point.x, 520 - (4 + (i + 0.5) * 0.75)) << i;

    // Nothing 10 pt wide: nothing thrown, nothing drawn.
    const SnowCap slivers{3, {Rect(0, 98, 9.9, 6), Rect(20, 98, 5, 6)}, 0.5, 0, 100};
    ScriptedRandom untouched(std::vector<double>{0.5});
    EXPECT_TRUE(WindowAvalanche::launch(slivers, {30, 0}, 0, untouched).empty());
    EXPECT_TRUE(WindowAvalanche::launch(SnowCap{3, {}, 0.5, 0, 100}, {30, 0}, 0, untouched).empty());
    EXPECT_EQ(untouched.draws(), 0u);
}

TEST(AvalancheLaunch, DrawsHeightSpeedLiftAndSizeFromClosedRanges)
{
    const SnowCap cap{3, {Rect(0, 98, 200, 6)}, 0.5, 0, 100};
    struct Case
    {
        double unit;
        double y, speed, lift, size;
    };
    const Case cases[] = {{0.0, 104, 24, 6, 3.5}, {1.0, 111, 85, 77, 7.2}, {0.5, 107.5, 54.5, 41.5, 5.35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ScriptedRandom random(std::vector<double>{c.unit});
        const auto launches = WindowAvalanche::launch(cap, {-30, 0}, 0, random);
        ASSERT_EQ(launches.size(), 16u);
        EXPECT_EQ(random.draws(), 64u);
        for (const auto& launch : launches) {
            EXPECT_DOUBLE_EQ(launch.grain.point.y, c.y);
            EXPECT_DOUBLE_EQ(launch.grain.vx, c.speed);
            EXPECT_DOUBLE_EQ(launch.grain.vy, c.lift);
            EXPECT_DOUBLE_EQ(launch.size, c.size);
        }
    }

    // Each grain draws its own values, in the order height, speed, lift, size.
    ScriptedRandom sequence(std::vector<double>{0.0, 1.0, 0.0, 1.0, 1.0});
    const auto launches = WindowAvalanche::launch(cap, {-30, 0}, 0, sequence);
    EXPECT_DOUBLE_EQ(launches[0].grain.point.y, 104);
    EXPECT_DOUBLE_EQ(launches[0].grain.vx, 85);
    EXPECT_DOUBLE_EQ(launches[0].grain.vy, 6);
    EXPECT_DOUBLE_EQ(launches[0].size, 7.2);
    EXPECT_DOUBLE_EQ(launches[1].grain.point.y, 111);
}

} // namespace
