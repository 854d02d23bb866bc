// Painting checked by pixels on small images: the y-up flip, opacity,
// transforms, contents, clipping, masks, gradients, shapes and particles.
#include "LayerTestSupport.h"

#include "platform/layers/ContentsSprites.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/SpriteSheet.h"
#include "platform/layers/StillBackdrop.h"
#include "platform/layers/Transition.h"

#include "support/Patience.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

class PaintingTest : public LayerTest
{
protected:
    QImage render(int w = 20, int h = 20, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
    {
        QImage img(w, h, format);
        img.fill(Qt::transparent);
        QPainter p(&img);
        LayerPainter::paint(p, *root, QSizeF(w, h), now());
        return img;
    }

    LayerPtr solid(const QRectF& frame, QColor color)
    {
        auto l = Layer::create();
        l->setFrame(frame);
        l->setBackgroundColor(color);
        return l;
    }

    LayerPtr root = Layer::create();

    void SetUp() override
    {
        LayerTest::SetUp();
        root->setFrame(QRectF(0, 0, 20, 20));
    }
};

// A pixel in y-up coordinates of a 20-high image.
QColor at(const QImage& img, int x, int yUp)
{
    return img.pixelColor(x, img.height() - 1 - yUp);
}

TEST_F(PaintingTest, YUpGeometryOpacityAndHidden)
{
    root->addSublayer(solid(QRectF(0, 0, 20, 5), Qt::red));            // bottom strip
    auto half = solid(QRectF(0, 10, 10, 10), Qt::white);               // upper left
    half->setOpacity(0.5);
    root->addSublayer(half);
    auto hidden = solid(QRectF(10, 10, 10, 10), Qt::green);
    hidden->setHidden(true);
    root->addSublayer(hidden);

    const QImage img = render();
    EXPECT_EQ(at(img, 5, 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 19), QColor(Qt::red));   // the bottom row in Qt's terms
    EXPECT_EQ(at(img, 5, 7).alpha(), 0);
    EXPECT_NEAR(at(img, 5, 15).alpha(), 128, 1);
    EXPECT_EQ(at(img, 15, 15).alpha(), 0);

    // Opacity multiplies down the tree.
    auto child = solid(QRectF(0, 0, 10, 10), Qt::white);
    half->addSublayer(child);
    child->setOpacity(0.5);
    EXPECT_NEAR(at(render(), 5, 15).alpha(), 128 + 64 / 2, 2);   // 0.5 over 0.25: 0.625
}

TEST_F(PaintingTest, TreeOrderZPositionAndReparenting)
{
    auto low = solid(QRectF(0, 0, 20, 20), Qt::red);
    auto high = solid(QRectF(0, 0, 20, 20), Qt::blue);
    root->addSublayer(low);
    root->addSublayer(high);
    EXPECT_EQ(at(render(), 10, 10), QColor(Qt::blue));    // later on top
    low->setZPosition(1.0);
    EXPECT_EQ(at(render(), 10, 10), QColor(Qt::red));     // higher z on top
    low->setZPosition(0.0);
    root->insertSublayer(high, 0);                       // moves it to the bottom
    ASSERT_EQ(root->sublayers().size(), 2u);
    EXPECT_EQ(root->sublayers().front(), high);
    EXPECT_EQ(at(render(), 10, 10), QColor(Qt::red));

    // A layer moved into another keeps one superlayer and draws there.
    auto box = Layer::create();
    box->setFrame(QRectF(10, 10, 10, 10));
    root->addSublayer(box);
    low->removeFromSuperlayer();
    EXPECT_EQ(low->superlayer(), nullptr);
    low->setFrame(QRectF(0, 0, 5, 5));
    box->addSublayer(low);
    const QImage img = render();
    EXPECT_EQ(at(img, 12, 12), QColor(Qt::red));          // box origin + (2, 2)
    EXPECT_EQ(at(img, 5, 5), QColor(Qt::blue));
    EXPECT_EQ(low->frame(), QRectF(0, 0, 5, 5));
}

TEST_F(PaintingTest, AnchorAndAffineTransformTurnAboutTheAnchor)
{
    // A 10 × 2 bar centred at (10, 10), turned a quarter counter-clockwise:
    // it stands upright.
    auto bar = solid(QRectF(0, 0, 10, 2), Qt::blue);
    bar->setPosition(QPointF(10, 10));
    bar->setAffineTransform(QTransform().rotateRadians(std::numbers::pi / 2));
    root->addSublayer(bar);
    EXPECT_NEAR(bar->frame().width(), 2.0, 1e-9);
    EXPECT_NEAR(bar->frame().height(), 10.0, 1e-9);
    QImage img = render();
    EXPECT_EQ(at(img, 10, 13), QColor(Qt::blue));
    EXPECT_EQ(at(img, 10, 6), QColor(Qt::blue));
    EXPECT_EQ(at(img, 14, 10).alpha(), 0);

    // Anchor at the right end, turned a quarter counter-clockwise: the left
    // end swings below the anchor, so the bar hangs from (10, 10) to (10, 0).
    bar->setAnchorPoint(QPointF(1.0, 0.5));
    img = render();
    EXPECT_EQ(at(img, 10, 2), QColor(Qt::blue));
    EXPECT_EQ(at(img, 10, 8), QColor(Qt::blue));
    EXPECT_EQ(at(img, 10, 13).alpha(), 0);
    EXPECT_EQ(at(img, 14, 5).alpha(), 0);
}

TEST_F(PaintingTest, ContentsShowUprightWithTheirGravity)
{
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);                               // bottom half blue
    QPainter(&picture).fillRect(0, 0, 20, 10, Qt::red);   // top half red
    auto layer = Layer::create();
    layer->setFrame(QRectF(0, 0, 20, 20));
    layer->setContents(picture);
    root->addSublayer(layer);
    root->setMasksToBounds(true);

    const struct
    {
        Layer::ContentsGravity gravity;
        QRectF frame;
        int x, yUp;
        QColor expected;
    } cases[] = {
        {Layer::ContentsGravity::Resize, QRectF(0, 0, 20, 20), 10, 17, Qt::red},
        {Layer::ContentsGravity::Resize, QRectF(0, 0, 20, 20), 10, 2, Qt::blue},
        // Aspect in a wide layer: a centred square, empty at the sides.
        {Layer::ContentsGravity::ResizeAspect, QRectF(0, 5, 20, 10), 1, 10, Qt::transparent},
        {Layer::ContentsGravity::ResizeAspect, QRectF(0, 5, 20, 10), 10, 13, Qt::red},
        // Aspect fill in a wide layer: full width, top and bottom cut.
        {Layer::ContentsGravity::ResizeAspectFill, QRectF(0, 5, 20, 10), 1, 13, Qt::red},
        {Layer::ContentsGravity::ResizeAspectFill, QRectF(0, 5, 20, 10), 1, 6, Qt::blue},
    };
    for (const auto& c : cases) {
        layer->setFrame(c.frame);
        layer->setContentsGravity(c.gravity);
        const QColor got = at(render(), c.x, c.yUp);
        if (c.expected.alpha() == 0)
            EXPECT_EQ(got.alpha(), 0) << int(c.gravity);
        else
            EXPECT_EQ(got, c.expected) << int(c.gravity) << " at " << c.x << "," << c.yUp;
    }
}

TEST_F(PaintingTest, MasksToBoundsAndShapeMask)
{
    auto box = Layer::create();
    box->setFrame(QRectF(5, 5, 10, 10));
    box->setMasksToBounds(true);
    box->addSublayer(solid(QRectF(-5, -5, 30, 30), Qt::green));   // spills everywhere
    root->addSublayer(box);
    QImage img = render();
    EXPECT_EQ(at(img, 10, 10), QColor(Qt::green));
    EXPECT_EQ(at(img, 2, 10).alpha(), 0);
    EXPECT_EQ(at(img, 10, 17).alpha(), 0);

    // A round mask over the box: the corners go.
    box->setMasksToBounds(false);
    auto circle = ShapeLayer::create();
    circle->setFrame(QRectF(0, 0, 10, 10));
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 10, 10));
    circle->setPath(path);
    box->setMask(circle);
    img = render();
    EXPECT_EQ(at(img, 10, 10), QColor(Qt::green));
    EXPECT_EQ(at(img, 5, 5).alpha(), 0);
    EXPECT_EQ(at(img, 14, 14).alpha(), 0);
    EXPECT_EQ(at(img, 2, 10).alpha(), 0);

    // A general mask (a layer with a half-transparent background) keeps its
    // alpha.
    box->setMask(solid(QRectF(0, 0, 10, 5), QColor(0, 0, 0, 128)));
    img = render();
    EXPECT_NEAR(at(img, 10, 7).alpha(), 128, 2);
    EXPECT_EQ(at(img, 10, 12).alpha(), 0);
}

TEST_F(PaintingTest, GradientsAxialAndRadial)
{
    auto g = GradientLayer::create();
    g->setFrame(QRectF(0, 0, 20, 20));
    g->setColors({Qt::red, Qt::blue});
    g->setStartPoint(QPointF(0.5, 1.0));   // top
    g->setEndPoint(QPointF(0.5, 0.0));     // bottom
    root->addSublayer(g);
    QImage img = render();
    EXPECT_GT(at(img, 10, 19).red(), 230);
    EXPECT_GT(at(img, 10, 0).blue(), 230);
    EXPECT_NEAR(at(img, 10, 10).red(), 128, 12);

    // Radial from the centre to a corner: an ellipse of half width by half
    // height; beyond it, the last colour.
    g->setType(GradientLayer::Type::Radial);
    g->setColors({Qt::transparent, Qt::black});
    g->setLocations({0.5, 1.0});
    g->setStartPoint(QPointF(0.5, 0.5));
    g->setEndPoint(QPointF(1.0, 1.0));
    g->setFrame(QRectF(0, 0, 20, 10));
    img = render();
    EXPECT_EQ(at(img, 10, 5).alpha(), 0);     // centre: inside 0.5
    EXPECT_EQ(at(img, 13, 5).alpha(), 0);     // 3/10 of the half width
    EXPECT_GT(at(img, 18, 5).alpha(), 120);   // 8/10 of the way out
    EXPECT_EQ(at(img, 0, 0).alpha(), 255);    // corner: padded
    EXPECT_GT(at(img, 10, 0).alpha(), 180);   // 9/10 of the half height
}

TEST_F(PaintingTest, LargeGradientsAreBakedAndFollowTheirChanges)
{
    // Big enough to be baked into a cached picture.
    root->setFrame(QRectF(0, 0, 200, 100));
    auto shade = GradientLayer::create();
    shade->setFrame(QRectF(0, 0, 200, 100));
    shade->setType(GradientLayer::Type::Radial);
    shade->setColors({QColor(0, 0, 0, 0), QColor(20, 40, 100, 255)});
    shade->setLocations({0.2, 1.0});
    shade->setStartPoint(QPointF(0.5, 0.5));
    shade->setEndPoint(QPointF(1.0, 1.0));
    root->addSublayer(shade);
    QImage img = render(200, 100);
    EXPECT_EQ(at(img, 100, 50).alpha(), 0);
    EXPECT_EQ(at(img, 199, 99).alpha(), 255);
    // Half way out along x (0.5 of the radius): (0.5 - 0.2) / 0.8 of the way.
    EXPECT_NEAR(at(img, 150, 50).alpha(), 255 * 0.375, 8);
    // The same along y: the ellipse has half the height as its other radius.
    EXPECT_NEAR(at(img, 100, 75).alpha(), 255 * 0.375, 8);

    shade->setColors({QColor(0, 0, 0, 0), QColor(255, 0, 0, 255)});
    img = render(200, 100);
    EXPECT_EQ(at(img, 199, 99), QColor(Qt::red));
}

TEST_F(PaintingTest, AGradientLetsItsBakeGoWhenNotDrawnAgain)
{
    // A full-window vignette: drawn frame after frame it keeps a bake to
    // blit from; drawn only now and then (the window keeps its pixels), the
    // bake is let go.
    root->setFrame(QRectF(0, 0, 200, 100));
    auto shade = GradientLayer::create();
    shade->setFrame(QRectF(0, 0, 200, 100));
    shade->setType(GradientLayer::Type::Radial);
    shade->setColors({QColor(0, 0, 0, 0), QColor(20, 40, 100, 255)});
    shade->setLocations({0.2, 1.0});
    shade->setStartPoint(QPointF(0.5, 0.5));
    shade->setEndPoint(QPointF(1.0, 1.0));
    root->addSublayer(shade);

    const QImage first = render(200, 100);
    EXPECT_TRUE(shade->hasBake());
    clock.advance(1.0 / 30.0);
    EXPECT_EQ(render(200, 100), first);
    clock.advance(GradientLayer::keepBakeIdle + 0.1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shade->hasBake(); }, generousWaitMs));
    // Drawn again: the same pixels, from a new bake.
    EXPECT_EQ(render(200, 100), first);
    EXPECT_TRUE(shade->hasBake());

    // Under falling particles the window keeps a still backdrop of it, which
    // it blits from: no copy here, and the same pixels.
    auto particles = EmitterLayer::create();
    particles->setFrame(QRectF(0, 0, 200, 100));
    root->addSublayer(particles);
    const QImage drawn = render(200, 100);
    StillBackdrop backdrop;
    ASSERT_TRUE(backdrop.update(*root, QSizeF(200, 100), QSize(200, 100), 1.0, now()));
    EXPECT_FALSE(shade->hasBake());
    EXPECT_EQ(backdrop.image().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
    // Made again after a change: the same.
    shade->setOpacity(0.5);
    ASSERT_TRUE(backdrop.update(*root, QSizeF(200, 100), QSize(200, 100), 1.0, now()));
    ASSERT_TRUE(backdrop.remade());
    EXPECT_FALSE(shade->hasBake());
    EXPECT_EQ(backdrop.image().convertToFormat(QImage::Format_ARGB32_Premultiplied), render(200, 100));
}

TEST_F(PaintingTest, ContentsCrossFadeBlendsOldAndNew)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    auto picture = Layer::create();
    picture->setFrame(QRectF(0, 0, 20, 20));
    picture->setContents(red);
    root->addSublayer(picture);
    Transition fade;
    fade.setDuration(1.1);
    picture->addAnimation(fade, QStringLiteral("scene-fade"));
    picture->setContents(blue);
    EXPECT_EQ(at(render(), 10, 10), QColor(Qt::red));   // starts when first drawn
    clock.advance(0.55);
    const QColor mid = at(render(), 10, 10);
    EXPECT_NEAR(mid.red(), 128, 3);
    EXPECT_NEAR(mid.blue(), 128, 3);
    EXPECT_EQ(mid.alpha(), 255);
    clock.advance(0.6);
    EXPECT_EQ(at(render(), 10, 10), QColor(Qt::blue));
}

TEST_F(PaintingTest, ShapeFillStrokeBorderAndShadow)
{
    auto shape = ShapeLayer::create();
    shape->setFrame(QRectF(0, 0, 20, 20));
    QPainterPath tri;
    tri.moveTo(2, 2);
    tri.lineTo(18, 2);
    tri.lineTo(10, 18);
    tri.closeSubpath();
    shape->setPath(tri);
    shape->setFillColor(Qt::yellow);
    shape->setStrokeColor(Qt::black);
    shape->setLineWidth(2.0);
    root->addSublayer(shape);
    QImage img = render();
    EXPECT_EQ(at(img, 10, 8), QColor(Qt::yellow));
    EXPECT_EQ(at(img, 10, 2).name(), QColor(Qt::black).name());   // the base line
    EXPECT_EQ(at(img, 1, 19).alpha(), 0);

    // A snowball: round, bordered, with a soft shadow around it.
    shape->removeFromSuperlayer();
    auto ball = solid(QRectF(6, 6, 8, 8), QColor(230, 250, 255));
    ball->setCornerRadius(4.0);
    ball->setBorderWidth(0.8);
    ball->setBorderColor(Qt::white);
    ball->setShadowOpacity(1.0);
    ball->setShadowRadius(4.0);
    ball->setShadowOffset(QSizeF(0, 0));
    root->addSublayer(ball);
    img = render();
    EXPECT_EQ(at(img, 10, 10), QColor(230, 250, 255));
    EXPECT_GT(at(img, 4, 10).alpha(), 10);    // shadow outside the ball
    EXPECT_LT(at(img, 4, 10).alpha(), 200);
    EXPECT_EQ(at(img, 0, 19).alpha(), 0);
}

TEST_F(PaintingTest, ParticlesBlitTheSameAsQPainterDraws)
{
    EmitterCell cell;
    QImage sprite(6, 6, QImage::Format_ARGB32_Premultiplied);
    // Faint enough that added light never saturates: where it does, QPainter
    // fades towards the clamped sum while the blitter clamps the faded sum.
    sprite.fill(QColor(255, 255, 255, 24));
    cell.contents = sprite;
    cell.birthRate = 20.0;
    cell.lifetime = 5.0;
    cell.velocity = 3.0;
    cell.emissionRange = 2.0 * std::numbers::pi;
    cell.red = 1.0;
    cell.green = 0.5;
    cell.blue = 0.25;
    cell.alpha = 0.8;
    cell.alphaSpeed = -0.1;
    for (auto mode : {EmitterLayer::RenderMode::Unordered, EmitterLayer::RenderMode::Additive}) {
        auto e = EmitterLayer::create();
        e->setFrame(QRectF(0, 0, 40, 40));
        e->setEmitterShape(EmitterLayer::Shape::Rectangle);
        e->setEmitterPosition(QPointF(20, 20));
        e->setEmitterSize(QSizeF(40, 40));
        e->setRenderMode(mode);
        e->setCells({cell});
        root->removeAllSublayers();
        root->setFrame(QRectF(0, 0, 40, 40));
        root->addSublayer(e);
        (void)render(40, 40);   // not hosted: emission starts when first drawn
        clock.advance(3.0);
        // ARGB32 premultiplied: the direct blitter; RGBA8888: QPainter's own.
        const QImage fast = render(40, 40);
        const QImage slow =
            render(40, 40, QImage::Format_RGBA8888_Premultiplied).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        int lit = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QRgb a = fast.pixel(x, y);
                const QRgb b = slow.pixel(x, y);
                lit += qAlpha(a) > 0;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        EXPECT_LE(worst, 6) << int(mode);   // rounding, stacked over several sprites
        EXPECT_GT(lit, 200) << int(mode);
        // Tinted: no blue beyond a quarter of the red.
        const QRgb px = fast.pixel(fast.width() / 2, fast.height() / 2);
        if (qAlpha(px) > 0 && mode == EmitterLayer::RenderMode::Unordered) {
            EXPECT_LE(qBlue(px), qRed(px) / 4 + 2);
        }
    }
}

TEST_F(PaintingTest, SmallPictureLayersBlitWhereQPainterWouldDraw)
{
    // Tilted streaks and upright flakes, as fields are made of: blitted
    // ready-made into a premultiplied frame, drawn by QPainter into another
    // format. Same coverage, same place.
    QImage streak(4, 24, QImage::Format_ARGB32_Premultiplied);
    streak.fill(QColor(200, 220, 255, 230));
    const struct
    {
        QRectF bounds;
        double angle;
        double opacity;
    } cases[] = {{QRectF(0, 0, 3, 14), 0.0, 1.0}, {QRectF(0, 0, 3, 14), -0.3, 0.8}, {QRectF(0, 0, 6, 6), 1.2, 0.5}};
    root->setFrame(QRectF(0, 0, 40, 40));
    for (const auto& c : cases) {
        root->removeAllSublayers();
        auto drop = Layer::create();
        drop->setBounds(c.bounds);
        drop->setPosition(QPointF(17.3, 21.6));
        drop->setContents(streak);
        drop->setOpacity(c.opacity);
        drop->setAffineTransform(QTransform().rotateRadians(c.angle));
        root->addSublayer(drop);
        const QImage fast = render(40, 40);
        const QImage slow =
            render(40, 40, QImage::Format_RGBA8888_Premultiplied).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        auto measure = [](const QImage& img, double* cx, double* cy) {
            double total = 0.0, sx = 0.0, sy = 0.0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const double a = qAlpha(img.pixel(x, y)) / 255.0;
                    total += a;
                    sx += a * x;
                    sy += a * y;
                }
            }
            *cx = sx / total;
            *cy = sy / total;
            return total;
        };
        double fx = 0, fy = 0, sx = 0, sy = 0;
        const double fastCover = measure(fast, &fx, &fy);
        const double slowCover = measure(slow, &sx, &sy);
        EXPECT_NEAR(fastCover, slowCover, 0.08 * slowCover) << c.angle;
        EXPECT_NEAR(fx, sx, 0.6) << c.angle;
        EXPECT_NEAR(fy, sy, 0.6) << c.angle;
    }
}

TEST_F(PaintingTest, ReadyMadePicturesNotDrawnForAWhileAreGivenBack)
{
    // The drops of a rain that was switched off must not stay in memory for
    // the rest of the process; a flake drawn every frame stays ready.
    ContentsSprites::clear();
    QImage flake(24, 24, QImage::Format_ARGB32_Premultiplied);
    flake.fill(QColor(255, 255, 255, 200));
    QImage drop(6, 48, QImage::Format_ARGB32_Premultiplied);
    drop.fill(QColor(180, 200, 255, 150));
    double now = 100.0;
    ContentsSprites::age(now, 10.0); // the first pass only starts the clock
    const QImage* kept = &ContentsSprites::sprite(flake, 20, 20, 0.3);
    for (int angle = 0; angle < 8; ++angle)
        ASSERT_FALSE(ContentsSprites::sprite(drop, 4, 30, 0.1 * angle).isNull());
    EXPECT_EQ(ContentsSprites::count(), 9u);
    const qint64 flakeKey = kept->cacheKey();

    // Passes come every 10 s; in between only the flake is drawn.
    for (int pass = 0; pass < 3; ++pass) {
        for (int frame = 0; frame < 30; ++frame) {
            now += 1.0 / 3.0;
            ContentsSprites::age(now, 10.0);
            kept = &ContentsSprites::sprite(flake, 20, 20, 0.3);
        }
    }
    EXPECT_EQ(ContentsSprites::count(), 1u);
    EXPECT_EQ(kept->cacheKey(), flakeKey); // the same picture, not made again
    // A clock that went back starts over instead of dropping everything.
    ContentsSprites::age(now - 50.0, 10.0);
    EXPECT_EQ(ContentsSprites::count(), 1u);
    ContentsSprites::clear();
}

TEST_F(PaintingTest, LargeUprightPicturesAtTheirSizeAreDrawnWithoutACopy)
{
    // A visitor's frame, cut at the size it is drawn at: a ready-made copy
    // would hold its pixels a second time for as long as the process runs.
    QImage frame(135, 108, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        p.fillRect(QRect(10, 20, 90, 60), QColor(120, 90, 60));
        p.fillRect(QRect(100, 0, 35, 30), QColor(250, 250, 255, 128));
    }
    EXPECT_TRUE(ContentsSprites::sprite(frame, 135, 108, 0.0).isNull());
    // Scaled, turned or small pictures are still made ready.
    EXPECT_FALSE(ContentsSprites::sprite(frame, 120, 96, 0.0).isNull());
    EXPECT_FALSE(ContentsSprites::sprite(frame, 135, 108, 0.5).isNull());
    EXPECT_FALSE(ContentsSprites::sprite(frame.copy(0, 0, 40, 40), 40, 40, 0.0).isNull());

    // Drawn as it is, it lands where the ready-made path would put it.
    root->setFrame(QRectF(0, 0, 160, 130));
    auto sprite = Layer::create();
    sprite->setFrame(QRectF(11, 7, 135, 108));
    sprite->setContents(frame);
    root->addSublayer(sprite);
    const QImage drawn = render(160, 130);
    EXPECT_EQ(drawn.copy(11, 130 - 7 - 108, 135, 108), frame);
    EXPECT_EQ(qAlpha(drawn.pixel(5, 5)), 0);
}

} // namespace

// A particle's picture is made at the nearest 5 % size step and 7.5° turn:
// the variant a frame blits is that picture, whatever way it is looked up.
TEST(SpriteSheetTest, VariantsAreTheNearestSizeStepAndTurn)
{
    EmitterCell cell;
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(255, 255, 255, 255));
    cell.contents = picture;
    SpriteSheet still(cell);
    for (double factor = 0.03; factor < 3.5; factor *= 1.0173) {
        SCOPED_TRACE(factor);
        const SpriteSheet::Variant* variant = still.variant(factor, 0.0);
        ASSERT_NE(variant, nullptr);
        const int step = std::clamp(int(std::lround(std::log(factor) / std::log(1.05))), -200, 60);
        const int width = std::max(1, int(std::lround(40 * std::pow(1.05, step))));
        const int height = std::max(1, int(std::lround(30 * std::pow(1.05, step))));
        EXPECT_EQ(variant->contentWidth, width);
        EXPECT_EQ(variant->size.height(), height);
        EXPECT_EQ(variant->size.width() % 4, 0);
        EXPECT_EQ(variant->bits, variant->image.constBits());
        EXPECT_EQ(&still.sprite(factor, 0.0), &variant->image);
    }
    EXPECT_EQ(still.variant(0.01, 0.0), nullptr);
    EXPECT_TRUE(still.sprite(0.01, 0.0).isNull());

    cell.spinRange = 1.0;
    SpriteSheet turning(cell);
    const double step = 2 * std::numbers::pi / 48;
    // Angles a little off a step find that step's picture, and a whole
    // turn more or less is the same picture.
    for (int k = 0; k < 48; k += 5) {
        const SpriteSheet::Variant* exact = turning.variant(1.0, k * step);
        EXPECT_EQ(turning.variant(1.0, k * step + 0.3 * step), exact);
        EXPECT_EQ(turning.variant(1.0, k * step - 0.3 * step - 2 * std::numbers::pi), exact);
        if (k > 0) {
            EXPECT_NE(turning.variant(1.0, (k - 1) * step), exact);
        }
    }
}
