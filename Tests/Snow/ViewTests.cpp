#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/WindowSnowView.h"
#include "core/SnowCapLayout.h"
#include "platform/x11/WindowLevel.h"

#include <gtest/gtest.h>

namespace {

// A view with its two windows, as the controller builds them.
struct ViewFixture : ::testing::Test
{
    ViewFixture()
        : view(Rect(0, 0, 1000, 800))
        , window(QRectF(0, 0, 1000, 800), nullptr, nullptr)
        , ground(QRectF(0, 0, 1000, 800), nullptr, WindowLevel::desktopIcon() - 1, nullptr)
    {
        view.setWindow(&window);
        view.setWallpaperWindow(&ground);
        window.setRootLayer(view.layer());
        view.seedRandom(7);
    }

    static SnowCap groundCap(double depth = 0.25)
    {
        return SnowCap{0, {SnowCapLayout::groundBand(1000, depth)}, depth, 0, 0};
    }
    static SnowCap windowCap(uint32_t id, double x, double top, double width, double depth = 0.6)
    {
        return SnowCap{id, {Rect(x + 24, top - 2, width - 48, depth * 6 + 4)}, depth, x, top};
    }

    WindowSnowView view;
    SnowCapWindow window;
    OverlayWindow ground;
};

} // namespace

TEST_F(ViewFixture, CapsLiveInTheirWindows)
{
    view.apply({groundCap(), windowCap(5, 100, 500, 400)}, {0, 5}, false, 0);
    ASSERT_EQ(view.caps().size(), 2u);
    // The ground snow lies in the ground window's screen-sized layer.
    EXPECT_EQ(view.caps().at(0)->superlayer(), view.groundLayer().get());
    EXPECT_EQ(view.groundLayer()->superlayer(), ground.rootLayer().get());
    EXPECT_EQ(view.caps().at(5)->superlayer(), view.layer().get());
    EXPECT_EQ(view.capOrigin(5), QPointF(100, 500));
    // The outline is relative to the window's top-left corner, and the
    // layer's picture covers it there.
    const QRectF box = view.capOutline(5).boundingRect();
    EXPECT_NEAR(box.left(), 24, 3);
    EXPECT_NEAR(box.bottom(), -1 + 0.6 * 6 + 4, 1.5);
    EXPECT_TRUE(view.caps().at(5)->frame().contains(box.translated(100, 500)));
    EXPECT_FALSE(view.caps().at(5)->contents().isNull());
    // Handing in nothing removes every cap, the ground too.
    view.apply({}, {}, false, 0);
    EXPECT_TRUE(view.caps().empty());
    EXPECT_TRUE(view.groundLayer()->sublayers().empty());
}

TEST_F(ViewFixture, OnlyChangedCapsAreRebuilt)
{
    const std::vector<SnowCap> caps{groundCap(), windowCap(5, 100, 500, 400), windowCap(6, 300, 200, 400)};
    view.apply(caps, {0, 5, 6}, false, 0);
    EXPECT_EQ(view.pathBuilds(), 3u);
    view.apply(caps, {0, 5, 6}, false, 0);
    view.apply(caps, {0, 5, 6}, true, 0); // no brushes: nothing to regrow
    EXPECT_EQ(view.pathBuilds(), 3u);

    // A window moved by (30, -20): its cap only moves.
    auto moved = caps;
    moved[1] = windowCap(5, 130, 480, 400);
    view.apply(moved, {0, 5, 6}, false, 0);
    EXPECT_EQ(view.pathBuilds(), 3u);
    EXPECT_EQ(view.capOrigin(5), QPointF(130, 480));

    // Sliding partly under another window changes its pieces: rebuilt.
    auto covered = moved;
    covered[1].segments = {Rect(154, 478, 100, 7.6), Rect(300, 478, 206, 7.6)};
    view.apply(covered, {0, 5, 6}, false, 0);
    EXPECT_EQ(view.pathBuilds(), 4u);

    // Deeper snow: rebuilt.
    auto deeper = covered;
    deeper[2] = windowCap(6, 300, 200, 400, 0.7);
    view.apply(deeper, {0, 5, 6}, false, 0);
    EXPECT_EQ(view.pathBuilds(), 5u);

    // Growth below a quarter point is not drawn until it adds up.
    auto grown = deeper;
    grown[2] = windowCap(6, 300, 200, 400, 0.7044);
    view.apply(grown, {0, 5, 6}, true, 0);
    EXPECT_EQ(view.pathBuilds(), 5u);
    grown[2] = windowCap(6, 300, 200, 400, 0.75);
    view.apply(grown, {0, 5, 6}, true, 0);
    EXPECT_EQ(view.pathBuilds(), 6u);
    deeper = grown;

    // A brushed cap is rebuilt on every refresh (it grows back), the others not.
    view.brushes()[6].plough(100, 120, 0);
    view.apply(deeper, {0, 5, 6}, true, 1);
    EXPECT_EQ(view.pathBuilds(), 7u);
    // A window that is no longer live loses its brush.
    view.apply(deeper, {0, 5}, true, 2);
    EXPECT_TRUE(view.brushes().empty());
}

TEST_F(ViewFixture, BrushedCapsStopRedrawingOnceGrownBack)
{
    const std::vector<SnowCap> caps{groundCap(1.0), windowCap(5, 100, 500, 400, 1.0)};
    view.apply(caps, {0, 5}, false, 0);
    const QPainterPath whole = view.capOutline(5);
    const quint64 before = view.pathBuilds();
    // The ground and a window cap are ploughed at 10 s: bare for 3 s, then
    // back in full 32 s later.
    view.brushes()[0].plough(100, 200, 10);
    view.brushes()[5].plough(100, 200, 10);
    view.apply(caps, {0, 5}, true, 20);
    EXPECT_EQ(view.pathBuilds(), before + 2);
    EXPECT_NE(view.capOutline(5), whole);
    view.apply(caps, {0, 5}, true, 30);
    EXPECT_EQ(view.pathBuilds(), before + 4);

    // Grown back: drawn whole once more, then left alone.
    view.apply(caps, {0, 5}, true, 46);
    EXPECT_EQ(view.pathBuilds(), before + 6);
    EXPECT_EQ(view.capOutline(5), whole);
    EXPECT_TRUE(view.brushes().empty());
    for (double now : {47.0, 48.0, 60.0})
        view.apply(caps, {0, 5}, true, now);
    EXPECT_EQ(view.pathBuilds(), before + 6);
}

TEST_F(ViewFixture, GroundLayerRecordedBeforeItsWindowJoinsLater)
{
    WindowSnowView lonely(Rect(0, 0, 1000, 800));
    lonely.apply({groundCap()}, {0}, false, 0);
    ASSERT_EQ(lonely.caps().size(), 1u);
    EXPECT_EQ(lonely.caps().at(0)->superlayer(), nullptr);
    lonely.setWallpaperWindow(&ground);
    lonely.apply({groundCap(0.3)}, {0}, false, 0);
    EXPECT_EQ(lonely.caps().at(0)->superlayer(), lonely.groundLayer().get());
}

TEST_F(ViewFixture, BrushCarvesAndThrowsChips)
{
    view.apply({groundCap(), windowCap(5, 100, 500, 400, 1.0)}, {0, 5}, false, 0);
    const QPainterPath whole = view.capOutline(5);
    // A fast sideways stroke through the middle of the cap (y 502 + 5).
    view.brush(Point{200, 507}, 10.0, false);
    EXPECT_EQ(view.chipCount(), 0); // the first sample only records
    view.brush(Point{300, 507}, 10.016, false);
    ASSERT_TRUE(view.brushes().contains(5));
    EXPECT_LT(view.brushes().at(5).remaining(150, 10.016), 0.01);
    EXPECT_EQ(view.chipCount(), 8); // the budget of one call
    EXPECT_NE(view.capOutline(5), whole);
    EXPECT_FALSE(view.brushes().contains(0));

    // With reduced motion the snow is still carved but nothing is thrown.
    view.brush(Point{400, 507}, 10.032, true);
    EXPECT_LT(view.brushes().at(5).remaining(250, 10.032), 0.01);
    EXPECT_EQ(view.chipCount(), 8);

    // A pause of 0.25 s starts no stroke.
    view.brush(Point{450, 507}, 10.282, false);
    EXPECT_DOUBLE_EQ(view.brushes().at(5).remaining(330, 10.282), 1.0);
}

TEST_F(ViewFixture, HiddenGroundIsNotBrushed)
{
    view.apply({groundCap(1.0)}, {0}, false, 0);
    // A window covers x 100...600 down to the screen's bottom.
    view.setVisibleGround(std::vector<Rect>{Rect(0, -1, 94, 15), Rect(606, -1, 394, 15)});
    view.brush(Point{200, 5}, 1.0, false);
    view.brush(Point{500, 5}, 1.01, false);
    EXPECT_FALSE(view.brushes().contains(0));
    EXPECT_EQ(view.chipCount(), 0);
    view.brush(Point{800, 5}, 1.02, false);
    EXPECT_TRUE(view.brushes().contains(0));
    EXPECT_LT(view.brushes().at(0).remaining(700, 1.02), 0.05);
}

TEST_F(ViewFixture, ToyLedges)
{
    view.apply({groundCap(), windowCap(5, 100, 500, 400)}, {0, 5}, false, 0);
    using Surface = WindowSnowGeometry::Surface;
    Surface a;
    a.id = 5;
    a.frame = Rect(1100, 100, 400, 400);
    a.acceptsSnow = true;
    Surface b = a;
    b.id = 9;
    view.updateToyLedges({a, b}, Rect(1000, 0, 1000, 800));
    ASSERT_EQ(view.toyLedges().size(), 2u);
    EXPECT_EQ(view.toyLedges()[0].originX, 100);
    EXPECT_EQ(view.toyLedges()[0].y, 500);
    EXPECT_EQ(view.toyLedges()[0].segments, (std::vector<std::pair<double, double>>{{124, 476}}));
    EXPECT_FALSE(view.toyLedges()[1].segments.has_value());
}
