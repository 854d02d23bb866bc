#include "Tarvo/Toys/WinterToyArt.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Alpha (0-255) at a point given in points from the picture's bottom left.
int alphaAt(const QImage& image, double x, double y)
{
    const int px = int(std::floor(x * 4));
    const int py = image.height() - 1 - int(std::floor(y * 4));
    return qAlpha(image.pixel(px, py));
}

// Saves a picture for looking at when TARVO_TOYS_ART_DIR is set.
void keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TARVO_TOYS_ART_DIR");
    if (dir.isEmpty() || image.isNull())
        return;
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST(WinterToyArt, SpritesHaveTheirPixelSizesAndAreRenderedOnce)
{
    struct Case
    {
        const char* name;
        const QImage& (*sprite)();
        QSize pixels;
    };
    const Case cases[] = {{"tree", WinterToyArt::treeSprite, {216, 296}},
                          {"plough", WinterToyArt::ploughSprite, {228, 124}},
                          {"sled", WinterToyArt::sledSprite, {344, 184}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& first = c.sprite();
        const int renders = WinterToyArt::bakeCount();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), c.pixels);
        EXPECT_EQ(first.devicePixelRatio(), 4.0);
        EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(&c.sprite(), &first);
        EXPECT_EQ(WinterToyArt::bakeCount(), renders);
        keep(first, QString::fromLatin1(c.name));
    }
}

TEST(WinterToyArt, ModelsLandWhereTheLayersAnchorThem)
{
    // Probes in points from the bottom left; each pair is "toy here" and
    // "background here".
    const QImage& tree = WinterToyArt::treeSprite();
    EXPECT_EQ(alphaAt(tree, 27.0, 5.0), 255);   // the trunk above its foot
    EXPECT_EQ(alphaAt(tree, 27.0, 72.5), 255);  // the tip of the top cap
    EXPECT_EQ(alphaAt(tree, 2.0, 72.0), 0);     // a top corner
    EXPECT_LT(alphaAt(tree, 27.0, 0.3), 255);   // only the shadow's rim below the foot

    const QImage& sled = WinterToyArt::sledSprite();
    EXPECT_EQ(alphaAt(sled, 43.0 - 20, 4.0), 255); // a runner, 3 pt up
    EXPECT_LT(alphaAt(sled, 43.0 - 20, 1.0), 200);  // below the runner: shadow at most
    EXPECT_EQ(alphaAt(sled, 43.0 + 36.5, 14.0), 255); // the curled front, on the right
    EXPECT_EQ(alphaAt(sled, 43.0 - 38.5, 14.0), 0);   // nothing curls at the back

    const QImage& plough = WinterToyArt::ploughSprite();
    EXPECT_EQ(alphaAt(plough, 29.7 - 7.7, 5.15), 255); // a track
    EXPECT_EQ(alphaAt(plough, 29.7 + 22.5, 4.0), 255); // the blade's foot, right
    EXPECT_EQ(alphaAt(plough, 55.5, 25.0), 0);
    EXPECT_EQ(alphaAt(plough, 29.7 - 11, 28.0), 0);     // above the roof, not the beacon
    EXPECT_EQ(alphaAt(plough, 29.7 - 7.1, 27.8), 255);  // the beacon
}

TEST(WinterToyArt, BallsShareTheirPicturesAndTrimsDependOnColourOnlyForTheHead)
{
    const int before = WinterToyArt::bakeCount();
    const auto red = WinterToyArt::ball(0, false);
    const auto blue = WinterToyArt::ball(0, true);
    // One ball picture and two head trims.
    EXPECT_EQ(WinterToyArt::bakeCount() - before, 3);
    EXPECT_EQ(red.ball->contents().cacheKey(), blue.ball->contents().cacheKey());
    EXPECT_NE(red.ball.get(), blue.ball.get());

    const QImage& r = red.trim->contents();
    const QImage& b = blue.trim->contents();
    ASSERT_EQ(r.size(), QSize(140, 140));
    ASSERT_EQ(b.size(), r.size());
    // The same shapes: coverage agrees everywhere, colours differ only where
    // the hat and scarf are (the eyes, nose and mouth are the same).
    int differing = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            ASSERT_EQ(qAlpha(r.pixel(x, y)), qAlpha(b.pixel(x, y)));
            if (r.pixel(x, y) != b.pixel(x, y))
                ++differing;
        }
    }
    EXPECT_GT(differing, 500);
    EXPECT_EQ(r.pixel(70 - 13, 140 - 1 - int(4 * (17.5 + 0.28 * 9.5))), b.pixel(70 - 13, 140 - 1 - int(4 * (17.5 + 0.28 * 9.5))));
    keep(r, QStringLiteral("trim-head-red"));
    keep(b, QStringLiteral("trim-head-blue"));

    // The body's trim ignores the colour: two keys, equal pictures.
    const auto body = WinterToyArt::ball(1, false);
    const auto bodyBlue = WinterToyArt::ball(1, true);
    EXPECT_EQ(body.trim->contents(), bodyBlue.trim->contents());
    EXPECT_EQ(WinterToyArt::cachedTrimCount(), 4);

    // The bottom ball never has a trim.
    const int renders = WinterToyArt::bakeCount();
    const auto bottom = WinterToyArt::ball(2, true);
    EXPECT_EQ(WinterToyArt::bakeCount() - renders, 1);
    EXPECT_TRUE(bottom.trim->contents().isNull());
    EXPECT_EQ(bottom.trim->bounds(), QRectF(0, 0, 49, 49));
    EXPECT_EQ(WinterToyArt::cachedBallCount(), 3);
    EXPECT_EQ(WinterToyArt::cachedTrimCount(), 4);
}

TEST(WinterToyArt, BallLayersAreAnchoredAtTheBottomWithTheTrimCentredOnTheBall)
{
    struct Case
    {
        int size;
        double diameter;
    };
    for (const Case c : {Case{0, 19}, Case{1, 25}, Case{2, 33}}) {
        SCOPED_TRACE(c.size);
        const auto layers = WinterToyArt::ball(c.size, false);
        EXPECT_EQ(layers.ball->bounds(), QRectF(0, 0, c.diameter, c.diameter));
        EXPECT_EQ(layers.ball->anchorPoint(), QPointF(0.5, 0));
        EXPECT_EQ(layers.ball->contentsScale(), 4.0);
        EXPECT_EQ(layers.ball->contents().size(), QSize(int(4 * c.diameter), int(4 * c.diameter)));
        ASSERT_EQ(layers.trim->superlayer(), layers.ball.get());
        EXPECT_TRUE(layers.trim->isHidden());
        const QRectF trimFrame = layers.trim->frame();
        EXPECT_EQ(trimFrame.size(), QSizeF(c.diameter + 16, c.diameter + 16));
        EXPECT_EQ(trimFrame.center(), QRectF(0, 0, c.diameter, c.diameter).center());
        EXPECT_EQ(trimFrame.bottom() - trimFrame.height(), -8.0); // bottom edge 8 pt below the ball's

        // The ball fills about 97.6 % of its picture: opaque just inside
        // that radius, clear just outside it.
        const QImage& picture = layers.ball->contents();
        const double r = c.diameter / 2.05;
        EXPECT_EQ(alphaAt(picture, c.diameter / 2, c.diameter / 2 + r - 0.5), 255);
        EXPECT_EQ(alphaAt(picture, c.diameter / 2 + r - 0.5, c.diameter / 2), 255);
        EXPECT_EQ(alphaAt(picture, 0.3, 0.3), 0);
    }
}

TEST(WinterToyArt, TrimKeepsOnlyWhatIsInFrontOfTheBall)
{
    // The scarf ring passes behind the ball: at the middle of the ball,
    // level with the ring, the trim is clear.
    const QImage trim = WinterToyArt::ball(0, false).trim->contents();
    const double t = 35;
    const double unit = 9.5 * 1.0; // ball radius in points is 19 / 2 at this scale, near enough
    // Middle column at the height of the scarf's centre line (y -0.74):
    // the ring's near side shows.
    EXPECT_GT(alphaAt(trim, t / 2 - 2, t / 2 - 0.74 * unit * 0.976), 200);
    // Well inside the ball, between the eyes and the mouth: clear.
    EXPECT_EQ(alphaAt(trim, t / 2 - 3, t / 2 + 0.05 * unit), 0);
}

TEST(WinterToyArt, ShadowTextureFadesOutAtItsRim)
{
    const QImage& shadow = WinterToyArt::shadowTexture();
    ASSERT_EQ(shadow.size(), QSize(64, 64));
    EXPECT_NEAR(qAlpha(shadow.pixel(32, 32)), 0.59 * 255, 4);
    EXPECT_NEAR(qAlpha(shadow.pixel(32 + 14, 32)), 0.29 * 255, 8);
    EXPECT_EQ(qAlpha(shadow.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shadow.pixel(32 + 31, 32)), 0);
    // One colour throughout, only the alpha changes.
    const QColor centre = QColor::fromRgba(shadow.pixel(32, 32));
    EXPECT_NEAR(centre.red() * 255.0 / centre.alpha(), 0x24, 3);
    EXPECT_NEAR(centre.blue() * 255.0 / centre.alpha(), 0x5D, 3);
}

TEST(WinterToyArt, ModelsBuildTheirPiecesWithOrWithoutShadows)
{
    // The cleat run: eleven positions, the last within a millionth of 3.
    const std::vector<float> cleats = WinterToyArt::cleatPositions();
    ASSERT_EQ(cleats.size(), 11u);
    EXPECT_FLOAT_EQ(cleats.front(), -18.0f);
    EXPECT_NEAR(cleats.back(), 3.0f, 1e-6f);

    // Both sled runners share one mesh.
    SceneNode sled;
    WinterToyArt::makeSled(sled);
    std::vector<const Mesh*> extruded;
    for (const auto& child : sled.children()) {
        if (child->position().z() == 6.8f || child->position().z() == -6.8f)
            if (child->position().x() == 0 && child->position().y() == 0)
                extruded.push_back(child->mesh().get());
    }
    ASSERT_EQ(extruded.size(), 2u);
    EXPECT_EQ(extruded[0], extruded[1]);

    // The blade group lifts every blade piece by 1.45.
    SceneNode plough;
    WinterToyArt::makePlough(plough);
    const SceneNode* group = nullptr;
    for (const auto& child : plough.children())
        if (!child->mesh())
            group = child.get();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->position(), QVector3D(0, 1.45f, 0));
    EXPECT_EQ(group->children().size(), 9u);
}

TEST(WinterToyArt, BowLoopsStandUprightTiltedOutwards)
{
    SceneNode sled;
    WinterToyArt::makeSled(sled);
    const SceneNode* left = nullptr;
    for (const auto& child : sled.children())
        if (child->position() == QVector3D(3.25f, 30.6f, 1.25f))
            left = child.get();
    ASSERT_NE(left, nullptr);
    // The loop's long axis (its x, stretched 1.4) lies in the picture
    // plane, leaning down to the right.
    const QVector3D axis = left->localTransform().mapVector({1, 0, 0});
    EXPECT_NEAR(axis.x(), 1.4f * std::cos(0.45f), 1e-4f);
    EXPECT_NEAR(axis.y(), -1.4f * std::sin(0.45f), 1e-4f);
    EXPECT_NEAR(axis.z(), 0.0f, 1e-4f);
}
