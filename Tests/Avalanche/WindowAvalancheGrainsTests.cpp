/*
 * Throws snow off a window and checks that the grain layers in a host layer match the simulated
 * grains, from spawning to removal. The fixture holds one host with a single unnamed layer, a
 * fixed set of snow caps and a scripted random source, so positions and sizes can be worked out
 * exactly. The frame tests call updateField for the surroundings, start to spawn grains, then
 * advance until it returns false. Times are passed in as plain numbers, so no test waits on a real
 * clock.
 */
#include "Tarvo/Snow/WindowAvalancheGrains.h"

#include "Avalanche/ScriptedRandom.h"

#include "platform/layers/LayerPainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Surface = WindowSnowGeometry::Surface;

// About 0.0167 s, far below the 0.15 s step that ends an avalanche in the stall test.
constexpr double frameTime = 1.0 / 60.0;

// The second of two screens, 1000 x 800, right of the first.
const Rect screen(1500, 0, 1000, 800);
const Rect thrown(1700, 100, 500, 500); // top edge at view y 600

Surface surface(uint32_t id, Rect rect, bool accepts = true)
{
    Surface s;
    s.id = id;
    s.frame = rect;
    s.acceptsSnow = accepts;
    return s;
}

std::vector<SnowCap> caps()
{
    // Pieces are in view coordinates, with y growing upwards. Cap 7 carries 200 and 600, the left
    // and top edges of `thrown` in the view: 1700 - 1500 and 100 + 500. Cap 9 has a single piece 2
    // wide, too little for a throw.
    return {{0, {Rect(0, -1, 1000, 8)}, 0.25, 0, 0},
            {7, {Rect(224, 598, 100, 7), Rect(360, 598, 8, 7)}, 0.5, 200, 600},
            {9, {Rect(40, 298, 2, 7)}, 0.5, 16, 300}};
}

class AvalancheGrainsTest : public ::testing::Test
{
protected:
    AvalancheGrainsTest() : random(std::vector<double>{0.5}), grains(&random)
    {
        host->setBounds(QRectF(0, 0, screen.width(), screen.height()));
        host->setAnchorPoint(QPointF(0, 0));
        host->addSublayer(Layer::create()); // a cap layer already there
    }

    // Counts by name, so the unnamed layer added in the constructor is left out and 0 means that
    // no grain layer remains.
    int grainLayersInHost() const
    {
        const auto& all = host->sublayers();
        return int(std::count_if(all.begin(), all.end(),
                                 [](const LayerPtr& l) { return l->name() == QStringLiteral("avalanche grain"); }));
    }

    bool throwRight(double now)
    {
        return grains.start(host.get(), screen, geometry, 7, {40, 0}, {1900, 650}, now);
    }

    // Must stay declared before `grains`, which takes its address on construction and is destroyed
    // first.
    ScriptedRandom random;
    WindowAvalancheGrains grains;
    LayerPtr host = Layer::create();
    std::vector<SnowCap> geometry = caps();
};

TEST_F(AvalancheGrainsTest, StartSpawnsHiddenGrainLayersOrNothing)
{
    struct Case
    {
        const char* name;
        bool withHost;
        bool withWindow;
        uint32_t id;
    };
    const Case refused[] = {
        {"no layer", false, true, 7},
        {"no window", true, false, 7},
        {"no cap for the window", true, true, 8},
        {"only a sliver of snow", true, true, 9},
    };
    // These cases run before the first successful throw because they expect no grains and a time
    // still at 0. Passing 3.0 would expose a refused start that moved the time.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(grains.start(c.withHost ? host.get() : nullptr, c.withWindow ? std::optional(screen) : std::nullopt,
                                  geometry, c.id, {40, 0}, {1900, 650}, 3.0));
        EXPECT_TRUE(grains.grains().empty());
        EXPECT_EQ(grainLayersInHost(), 0);
        EXPECT_EQ(grains.time(), 0.0);
    }

    ASSERT_TRUE(throwRight(3.0));
    EXPECT_EQ(grains.time(), 3.0);
    ASSERT_EQ(grains.grains().size(), 16u);
    ASSERT_EQ(grains.layers().size(), 16u);
    EXPECT_EQ(grainLayersInHost(), 16);
    // Added on top of what the view already shows.
    EXPECT_EQ(host->sublayers().front()->name(), QString());
    // Thrown right: from the left end of the first piece, flying left.
    const double size = 3.5 + 0.5 * 3.7;
    for (size_t i = 0; i < 16; ++i) {
        const auto& grain = grains.grains()[i];
        const Layer& layer = *grains.layers()[i];
        EXPECT_LT(grain.vx, 0);
        EXPECT_EQ(grain.source(), 7u);
        // The 16 grains sit at the centres of equal slots across 52 units, starting 4 in from the
        // piece's left end. Each slot is 3.25 wide, so the first grain is at 229.625 and the last
        // at 278.375.
        EXPECT_DOUBLE_EQ(layer.position().x(), 224 + 4 + (i + 0.5) * 52 / 16.0);
        // The piece's top is 598 + 7 = 605, so grains start 2.5 above it.
        EXPECT_DOUBLE_EQ(layer.position().y(), 607.5);
        // Layers stay hidden until an advance has placed them; the next test sees them shown after
        // one frame.
        EXPECT_TRUE(layer.isHidden());
        EXPECT_DOUBLE_EQ(layer.bounds().height(), size);
        EXPECT_DOUBLE_EQ(layer.bounds().width(), 1.28 * size);
        EXPECT_DOUBLE_EQ(layer.cornerRadius(), 0.34 * size);
        EXPECT_DOUBLE_EQ(layer.borderWidth(), 0.6);
        EXPECT_NEAR(layer.backgroundColor().blueF(), 1.0, 1e-6);
        EXPECT_NEAR(layer.borderColor().alphaF(), 0.55, 1e-3);
    }

    // A second throw adds to the grains still there.
    ASSERT_TRUE(grains.start(host.get(), screen, geometry, 7, {0, 40}, {1600, 650}, 3.1));
    EXPECT_EQ(grains.grains().size(), 32u);
    EXPECT_EQ(grainLayersInHost(), 32);
}

TEST_F(AvalancheGrainsTest, AdvancePlacesShowsAndFadesTheGrains)
{
    // The thrown window has moved on to the right; another window covers
    // the left part of the screen below the cap.
    const std::vector tracked{surface(4, Rect(1500, 0, 200, 560), false), surface(7, thrown.offsetBy(300, 0))};
    // In view coordinates the covering window spans x 0 to 200 up to y 560, and window 7 now
    // starts at x 500. The grains, starting between x 229 and 279, are therefore over neither at
    // first. The dock's top is at y 50.
    grains.updateField(geometry, tracked, screen, Rect(1600, 0, 600, 50), 5.5);
    ASSERT_TRUE(throwRight(10.0));
    ASSERT_TRUE(grains.advance(10.0 + frameTime));
    for (size_t i = 0; i < 16; ++i) {
        const auto& grain = grains.grains()[i];
        const Layer& layer = *grains.layers()[i];
        EXPECT_EQ(layer.position(), QPointF(grain.point.x, grain.point.y));
        EXPECT_FALSE(layer.isHidden()) << i;
        EXPECT_EQ(layer.opacity(), 1.0);
    }

    // Frame by frame until every grain has gone: grains that fall into the
    // window on the left are hidden there, those on the dock fade out.
    bool sawHidden = false;
    // Both flags latch, since a grain may be hidden or fading for only some of the frames.
    bool sawFading = false;
    double now = 10.0 + frameTime;
    while (grains.advance(now += frameTime)) {
        // Bounds the loop: grains that never went away would fail here after three simulated
        // seconds instead of hanging the test.
        ASSERT_LT(now, 13.0);
        for (size_t i = 0; i < grains.grains().size(); ++i) {
            const auto& grain = grains.grains()[i];
            const Layer& layer = *grains.layers()[i];
            // Grains and layers are matched by index, so removing a grain must remove the layer at
            // the same index.
            EXPECT_EQ(layer.isHidden(), !grains.field().isVisible(grain.point, grain.support));
            EXPECT_EQ(layer.opacity(), grain.opacity());
            sawHidden = sawHidden || layer.isHidden();
            sawFading = sawFading || (layer.opacity() < 1.0 && grain.support == WindowAvalanche::dockID);
        }
        EXPECT_EQ(grainLayersInHost(), int(grains.grains().size()));
    }
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawFading);
    EXPECT_TRUE(grains.grains().empty());
    EXPECT_EQ(grainLayersInHost(), 0);
    EXPECT_EQ(host->sublayers().size(), 1u);
}

TEST_F(AvalancheGrainsTest, AStallEndsTheAvalanche)
{
    grains.updateField(geometry, {}, screen, std::nullopt, 5.5);
    ASSERT_TRUE(throwRight(10.0));
    // Brackets the stall limit: a step of 0.149 s keeps all 16 grains, while the following one of
    // 0.150 s drops them and still moves the time on.
    ASSERT_TRUE(grains.advance(10.149));
    EXPECT_EQ(grains.grains().size(), 16u);
    EXPECT_FALSE(grains.advance(10.299));
    EXPECT_TRUE(grains.grains().empty());
    EXPECT_EQ(grainLayersInHost(), 0);
    EXPECT_EQ(grains.time(), 10.299);

    ASSERT_TRUE(throwRight(20.0));
    grains.clear();
    EXPECT_TRUE(grains.layers().empty());
    EXPECT_EQ(grainLayersInHost(), 0);
    // With nothing left after clear, even a short step reports that the avalanche is over.
    EXPECT_FALSE(grains.advance(20.01));
}

TEST_F(AvalancheGrainsTest, GrainsShowInThePaintedView)
{
    // A seeded source gives varied grains that are still repeatable, unlike the fixture's constant
    // 0.5.
    ScriptedRandom seeded(42u);
    WindowAvalancheGrains avalanche(&seeded);
    avalanche.updateField(geometry, {}, screen, std::nullopt, 5.5);
    ASSERT_TRUE(avalanche.start(host.get(), screen, geometry, 7, {40, 0}, {1900, 650}, 10.0));
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(avalanche.advance(10.0 + i * frameTime));

    QImage image(int(screen.width()), int(screen.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 60));
    {
        QPainter painter(&image);
        LayerPainter::paint(painter, *host, QSizeF(screen.width(), screen.height()), 0.0);
    }
    // Every grain is drawn where it is (y flipped), near-white on the dark
    // background.
    for (const auto& grain : avalanche.grains()) {
        // Image rows grow downwards, so a grain at y 607.5 is looked up in row int(800 - 607.5) =
        // 192.
        const QPoint pixel(int(grain.point.x), int(screen.height() - grain.point.y));
        // The background's grey value is only 31, so passing 200 needs a grain painted at that
        // pixel.
        EXPECT_GT(qGray(image.pixel(pixel)), 200) << grain.point.x << "," << grain.point.y;
    }
    // Saves a picture for viewing only when the variable is set; the 250 x 120 crop around the
    // thrown snow is enlarged four times.
    if (qEnvironmentVariableIsSet("TARVO_AVALANCHE_SHOT"))
        image.copy(150, 120, 250, 120).scaled(1000, 480).save(qEnvironmentVariable("TARVO_AVALANCHE_SHOT"));
}

} // namespace
