// An overlay frame clears only what the previous frame covered. If the
// coverage ever missed a drawn pixel, that pixel would stay behind as a
// trail: every incremental frame must equal a frame drawn from scratch.
#include "platform/surfaces/LayerCoverage.h"
#include "platform/surfaces/DamageBands.h"
#include "Tarvo/Overlay/FieldConfiguration.h"
#include "Tarvo/Overlay/ParticleField.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/DeferredClear.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/MediaClock.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/StillBackdrop.h"

#include "support/FakeClock.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSize window(320, 240);

QImage flake()
{
    QImage image(9, 5, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 255, 200));
    return image;
}

EmitterCell cell(double spinRange)
{
    EmitterCell c;
    c.contents = flake();
    c.contentsScale = 1.5;
    c.birthRate = 120;
    c.lifetime = 4;
    c.velocity = 70;
    c.velocityRange = 30;
    c.emissionLongitude = -M_PI / 2;
    c.emissionRange = 1.2;
    c.scale = 1.0;
    c.scaleRange = 0.5;
    c.scaleSpeed = 0.2;
    c.spinRange = spinRange;
    c.alphaSpeed = -0.2;
    return c;
}

// A tree with everything that moves or reaches past its bounds: four
// emitters (one turned and spinning, two clipped), a shape whose path leaves its
// bounds, a layer with a shadow sliding across, and a turning picture.
LayerPtr makeTree()
{
    LayerPtr root = Layer::create();
    root->setFrame(QRectF(QPointF(), QSizeF(window)));

    auto snow = EmitterLayer::create();
    snow->setFrame(QRectF(0, 0, 320, 240));
    snow->setEmitterShape(EmitterLayer::Shape::Line);
    snow->setEmitterPosition(QPointF(160, 240));
    snow->setEmitterSize(QSizeF(320, 1));
    snow->setSeed(7);
    snow->setCells({cell(0.0)});

    // First, clipped to the top of the window: what is drawn after it
    // lies below every row its particles reach.
    auto high = EmitterLayer::create();
    high->setFrame(QRectF(0, 190, 320, 50));
    high->setMasksToBounds(true);
    high->setEmitterPosition(QPointF(160, 25));
    high->setSeed(3);
    high->setCells({cell(0.0)});
    root->addSublayer(high);

    auto sparks = EmitterLayer::create();
    sparks->setFrame(QRectF(60, 40, 200, 160));
    sparks->setAffineTransform(QTransform().rotate(25).scale(1.3, 0.8));
    sparks->setEmitterPosition(QPointF(100, 80));
    sparks->setSeed(11);
    sparks->setRenderMode(EmitterLayer::RenderMode::Additive);
    sparks->setCells({cell(3.0)});

    auto shape = ShapeLayer::create();
    shape->setFrame(QRectF(200, 150, 20, 20));
    QPainterPath path;
    path.moveTo(-30, -10);
    path.cubicTo(40, 90, 80, -40, 60, 30);
    shape->setPath(path);
    shape->setFillColor(QColor(80, 140, 255, 160));
    shape->setStrokeColor(Qt::white);
    shape->setLineWidth(3);
    root->addSublayer(shape);

    auto card = Layer::create();
    card->setFrame(QRectF(10, 10, 50, 30));
    card->setBackgroundColor(QColor(255, 120, 40, 220));
    card->setCornerRadius(6);
    card->setShadowOpacity(0.8);
    card->setShadowRadius(4);
    card->setShadowOffset(QSizeF(3, -5));
    BasicAnimation slide(QStringLiteral("position"));
    slide.setFromValue(QPointF(35, 25));
    slide.setToValue(QPointF(285, 200));
    slide.setDuration(2.0);
    slide.setRepeatCount(Animation::Forever);
    card->addAnimation(slide, QStringLiteral("slide"));
    root->addSublayer(card);

    // Particles drawn after other layers, clipped by a turned frame
    // (through QPainter, not straight into the pixels).
    auto late = EmitterLayer::create();
    late->setFrame(QRectF(150, 60, 120, 90));
    late->setAffineTransform(QTransform().rotate(12));
    late->setMasksToBounds(true);
    late->setEmitterPosition(QPointF(60, 0));
    late->setSeed(5);
    late->setCells({cell(0.0)});
    root->addSublayer(late);
    root->addSublayer(sparks);

    auto picture = Layer::create();
    picture->setFrame(QRectF(120, 20, 40, 24));
    picture->setContents(flake().scaled(40, 24));
    BasicAnimation turn(QStringLiteral("transform.rotation.z"));
    turn.setFromValue(0.0);
    turn.setToValue(2 * M_PI);
    turn.setDuration(1.7);
    turn.setRepeatCount(Animation::Forever);
    picture->addAnimation(turn, QStringLiteral("turn"));
    root->addSublayer(picture);
    // A small rain field in a corner: drops that are layers of a particle
    // group, not an emitter's particles.
    FieldConfiguration rain;
    rain.effect = EffectID::rain;
    rain.size = QSizeF(90, 70);
    rain.intensity = 0.3;
    QRandomGenerator random(3);
    LayerPtr field = ParticleField::makeRainfield(rain, random);
    field->setPosition(QPointF(260, 190));
    root->addSublayer(field);
    // Last, so that pictures are drawn while the last frame's snow is
    // still to be cleared below the sparks.
    root->addSublayer(snow);
    return root;
}

QImage blank()
{
    QImage image(window, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void paint(QImage& image, Layer& root, double t, std::vector<QRect>* particleRects = nullptr,
           DeferredClear* pendingClear = nullptr, std::vector<quint64>* particleLooks = nullptr)
{
    QPainter painter(&image);
    LayerPainter::paint(painter, root, QSizeF(window), t, particleRects, pendingClear, LayerPaintContext::Pass::All,
                        particleLooks);
}

// Faint dust that drifts a pixel now and then, blended both ways and
// overlapping, as clear weather draws it.
void addDust(Layer& root, double birthRate, double alphaSpeed)
{
    for (const bool additive : {true, false}) {
        auto dust = EmitterLayer::create();
        dust->setFrame(QRectF(QPointF(), QSizeF(window)));
        dust->setEmitterShape(EmitterLayer::Shape::Rectangle);
        dust->setEmitterMode(EmitterLayer::Mode::Volume);
        dust->setEmitterPosition(QPointF(160, 120));
        dust->setEmitterSize(QSizeF(window));
        dust->setRenderMode(additive ? EmitterLayer::RenderMode::Additive : EmitterLayer::RenderMode::Unordered);
        dust->setSeed(additive ? 17 : 19);
        EmitterCell c = cell(0.0);
        c.birthRate = birthRate;
        c.lifetime = 6;
        c.velocity = 2.4;
        c.velocityRange = 1.5;
        c.emissionRange = 2 * M_PI;
        c.scaleSpeed = 0.0;
        c.alpha = 0.5;
        c.alphaSpeed = alphaSpeed;
        dust->setCells({c});
        root.addSublayer(dust);
    }
}

class LayerCoverageTest : public testing::Test
{
protected:
    void SetUp() override { MediaClock::setClock(&clock); }
    void TearDown() override { MediaClock::setClock(nullptr); }
    FakeClock clock;
};

} // namespace

TEST_F(LayerCoverageTest, IncrementalFramesEqualFramesDrawnFromScratch)
{
    // The coverage works the particles out itself, or the painter records
    // where it drew them; the last frame is cleared before painting, or by
    // the painter band by band as it draws.
    struct Case
    {
        const char* name;
        bool recorded;
        bool deferred;
    };
    const Case cases[] = {
        {"worked out, cleared first", false, false},
        {"recorded, cleared first", true, false},
        {"recorded, cleared while drawing", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerPtr root = makeTree();
        const QTransform flip = LayerPainter::flip(window.height());

        QImage incremental = blank();
        LayerCoverage previous;
        previous.reset(window);
        previous.addAll();
        LayerCoverage current;
        for (int frame = 0; frame < 180; ++frame) {
            clock.advance(1.0 / 30.0);
            const double now = MediaClock::now();
            current.reset(window);
            current.addTree(*root, now, flip, c.recorded);
            std::vector<QRect>* const recorded = c.recorded ? current.particleRects() : nullptr;
            if (c.deferred && !previous.coversAll()) {
                DeferredClear pending(incremental, previous.deviceRects(1.0));
                paint(incremental, *root, now, recorded, &pending);
                ASSERT_TRUE(pending.isDone());
            } else {
                previous.clear(incremental, 1.0);
                paint(incremental, *root, now, recorded);
            }

            QImage fresh = blank();
            paint(fresh, *root, now);
            ASSERT_EQ(incremental, fresh) << "at t = " << now;
            if (c.recorded && frame > 30) {
                EXPECT_FALSE(current.particleRects()->empty());
            }
            std::swap(previous, current);
        }
    }
}

TEST_F(LayerCoverageTest, TheScreenShowsEveryFrameThoughOnlyWhatChangedIsSent)
{
    // The window paints every covered layer, but sends the server only the
    // merged rectangles of what changed: the screen, which holds what was
    // sent, must still equal a frame drawn from scratch every time. Still
    // pictures stay; mid-run one changes, another comes and goes. Of the
    // particles, all are sent, or only those drawn differently from the
    // last frame (slow dust mostly keeps its pixels).
    struct Case
    {
        const char* name;
        bool dust;
        bool onlyChangedParticles;
    };
    const Case cases[] = {
        {"every particle sent", false, false},
        {"changed particles sent", false, true},
        {"changed particles of dust sent", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerPtr root = makeTree();
        if (c.dust) {
            // Alone: the snow of the whole tree changes every cell of the
            // window every frame.
            root = Layer::create();
            root->setFrame(QRectF(QPointF(), QSizeF(window)));
            addDust(*root, 2, -0.03); // fading by a step of alpha every frame or so
        }
        auto still = Layer::create();
        still->setFrame(QRectF(20, 150, 60, 40));
        still->setBackgroundColor(QColor(40, 200, 120, 200));
        root->insertSublayer(still, 0);
        auto visitor = Layer::create();
        visitor->setFrame(QRectF(230, 30, 30, 30));
        visitor->setBackgroundColor(QColor(200, 40, 200));
        const QTransform flip = LayerPainter::flip(window.height());

        QImage store = blank();
        QImage screen = blank();
        LayerCoverage previous;
        previous.reset(window);
        previous.addAll();
        LayerCoverage current;
        DamageBands damage;
        int matchedFrames = 0;
        for (int frame = 0; frame < 150; ++frame) {
            clock.advance(1.0 / 30.0);
            if (frame == 40)
                still->setBackgroundColor(QColor(240, 240, 40));
            if (frame == 60)
                root->addSublayer(visitor);
            if (frame == 90)
                visitor->removeFromSuperlayer();
            const double now = MediaClock::now();
            current.reset(window);
            current.addTree(*root, now, flip, true);
            damage.reset(window);
            const bool matched = current.markChanges(previous, damage);
            std::vector<quint64>* const looks = c.onlyChangedParticles ? current.particleLooks() : nullptr;
            if (!previous.coversAll()) {
                DeferredClear pending(store, previous.deviceRects(1.0));
                paint(store, *root, now, current.particleRects(), &pending, looks);
            } else {
                store.fill(Qt::transparent);
                paint(store, *root, now, current.particleRects(), nullptr, looks);
            }
            if (matched) {
                ++matchedFrames;
                if (c.onlyChangedParticles) {
                    current.markParticleChanges(previous, damage, 1.0);
                } else {
                    previous.markParticleDamage(damage, 1.0);
                    current.markParticleDamage(damage, 1.0);
                }
            } else {
                previous.markDamage(damage, 1.0);
                current.markDamage(damage, 1.0);
            }
            {
                QPainter sender(&screen);
                sender.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect& rect : damage.region())
                    sender.drawImage(rect.topLeft(), store, rect);
            }
            QImage fresh = blank();
            paint(fresh, *root, now);
            ASSERT_EQ(screen, fresh) << "frame " << frame;
            std::swap(previous, current);
        }
        // Most frames matched the last one layer for layer.
        EXPECT_GT(matchedFrames, 140);
    }
}

TEST_F(LayerCoverageTest, DustThatKeepsItsPixelsSendsNothing)
{
    // Alone on the window, slow dust changes a few pixels now and then:
    // the frames in between send nothing, and what is sent is a few of
    // its particles, never all of them.
    LayerPtr root = Layer::create();
    root->setFrame(QRectF(QPointF(), QSizeF(window)));
    addDust(*root, 0.5, -0.004);
    const QTransform flip = LayerPainter::flip(window.height());
    QImage store = blank();
    LayerCoverage previous;
    previous.reset(window);
    LayerCoverage current;
    DamageBands damage;
    int silent = 0;
    int partial = 0;
    // The emitters start when first drawn; then the dust fills in.
    paint(store, *root, MediaClock::now());
    store.fill(Qt::transparent);
    clock.advance(10.0);
    for (int frame = 0; frame < 120; ++frame) {
        clock.advance(1.0 / 30.0);
        const double now = MediaClock::now();
        current.reset(window);
        current.addTree(*root, now, flip, true);
        damage.reset(window);
        const bool matched = current.markChanges(previous, damage);
        ASSERT_TRUE(matched || frame == 0);
        DeferredClear pending(store, previous.deviceRects(1.0));
        paint(store, *root, now, current.particleRects(), &pending, current.particleLooks());
        ASSERT_FALSE(current.particleRects()->empty());
        current.markParticleChanges(previous, damage, 1.0);
        if (frame > 0) {
            DamageBands all;
            all.reset(window);
            previous.markParticleDamage(all, 1.0);
            current.markParticleDamage(all, 1.0);
            if (damage.isEmpty())
                ++silent;
            else if (damage.region() != all.region())
                ++partial;
        }
        std::swap(previous, current);
    }
    EXPECT_GT(silent, 10);
    EXPECT_GT(partial, 10);
}

TEST_F(LayerCoverageTest, CoversLittleOfAWindowOfSnowAndAllOfAPicture)
{
    LayerPtr root = Layer::create();
    root->setFrame(QRectF(QPointF(), QSizeF(window)));
    auto snow = EmitterLayer::create();
    snow->setFrame(QRectF(0, 0, 320, 240));
    snow->setEmitterShape(EmitterLayer::Shape::Line);
    snow->setEmitterPosition(QPointF(160, 240));
    snow->setEmitterSize(QSizeF(320, 1));
    snow->setCells({cell(0.0)});
    root->addSublayer(snow);
    snow->resolvePendingTimes(0.0);
    clock.advance(3.0);

    LayerCoverage coverage;
    coverage.reset(window);
    coverage.addTree(*root, MediaClock::now(), LayerPainter::flip(window.height()));
    ASSERT_FALSE(coverage.isEmpty());
    qint64 area = 0;
    for (const QRect& rect : coverage.rects())
        area += qint64(rect.width()) * rect.height();
    EXPECT_LT(area, window.width() * window.height() / 2);

    // A full-window background: clearing everything is as good as it gets.
    root->setBackgroundColor(QColor(10, 20, 40));
    coverage.reset(window);
    coverage.addTree(*root, MediaClock::now(), LayerPainter::flip(window.height()));
    EXPECT_TRUE(coverage.coversAll());

    // Hidden or fully transparent: nothing to clear next time.
    root->setHidden(true);
    coverage.reset(window);
    coverage.addTree(*root, MediaClock::now(), LayerPainter::flip(window.height()));
    EXPECT_TRUE(coverage.isEmpty());
}

TEST_F(LayerCoverageTest, FramesOverAStillBackdropEqualFramesDrawnFromScratch)
{
    // A full-window vignette under snow: each frame puts the picture of
    // the still layers back where the last particles were and draws the
    // new ones. A change of a still layer (mid-run, or a running animation)
    // makes the picture again or ends the backdrop. The snow is an emitter
    // or a field of animated flake layers (a particle group).
    enum class Change { None, Opacity, Colors, Animation, LayerAbove };
    enum class Snow { Emitter, Field, RainField };
    struct Case
    {
        const char* name;
        Change change;
        bool stillAfter;
        Snow snow;
    };
    const Case cases[] = {
        {"still throughout", Change::None, true, Snow::Emitter},
        {"opacity changed mid-run", Change::Opacity, true, Snow::Emitter},
        {"colours changed mid-run", Change::Colors, true, Snow::Emitter},
        {"animated mid-run", Change::Animation, false, Snow::Emitter},
        {"a layer drawn above the snow", Change::LayerAbove, false, Snow::Emitter},
        {"a snow field, still throughout", Change::None, true, Snow::Field},
        {"a rain field, opacity changed mid-run", Change::Opacity, true, Snow::RainField},
        {"a snow field, a layer drawn above", Change::LayerAbove, false, Snow::Field},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerPtr root = Layer::create();
        root->setFrame(QRectF(QPointF(), QSizeF(window)));
        auto shade = GradientLayer::create();
        shade->setFrame(root->bounds());
        shade->setType(GradientLayer::Type::Radial);
        shade->setStartPoint(QPointF(0.5, 0.5));
        shade->setEndPoint(QPointF(1, 1));
        shade->setColors({QColor(0, 0, 30, 0), QColor(0, 0, 30, 220)});
        shade->setLocations({0.3, 1.0});
        shade->setOpacity(0.4);
        root->addSublayer(shade);
        auto container = Layer::create();
        container->setFrame(root->bounds());
        root->addSublayer(container);
        if (c.snow == Snow::Emitter) {
            auto snow = EmitterLayer::create();
            snow->setFrame(root->bounds());
            snow->setEmitterShape(EmitterLayer::Shape::Line);
            snow->setEmitterPosition(QPointF(160, 240));
            snow->setEmitterSize(QSizeF(320, 1));
            snow->setSeed(9);
            snow->setCells({cell(0.0)});
            container->addSublayer(snow);
        } else {
            FieldConfiguration configuration;
            configuration.effect = c.snow == Snow::Field ? EffectID::snow : EffectID::rain;
            configuration.size = QSizeF(window);
            configuration.drift = 12.0;
            QRandomGenerator random(5);
            LayerPtr field = c.snow == Snow::Field ? ParticleField::makeSnowfield(configuration, random)
                                                   : ParticleField::makeRainfield(configuration, random);
            ASSERT_TRUE(field->isParticleGroup());
            container->addSublayer(field);
        }
        auto flash = Layer::create();
        flash->setFrame(root->bounds());
        flash->setBackgroundColor(Qt::white);
        flash->setOpacity(0.0);
        root->addSublayer(flash);

        StillBackdrop backdrop;
        QImage incremental = blank();
        std::vector<QRect> previous;
        bool previousStill = false;
        int stillFrames = 0;
        int remadeFrames = 0;
        for (int frame = 0; frame < 120; ++frame) {
            clock.advance(1.0 / 30.0);
            const double now = MediaClock::now();
            if (frame == 60) {
                switch (c.change) {
                case Change::None:
                    break;
                case Change::Opacity:
                    shade->setOpacity(0.9);
                    break;
                case Change::Colors:
                    shade->setColors({QColor(30, 0, 0, 0), QColor(60, 0, 0, 250)});
                    break;
                case Change::Animation: {
                    BasicAnimation fade(QStringLiteral("opacity"));
                    fade.setFromValue(0.2);
                    fade.setToValue(1.0);
                    fade.setDuration(1.0);
                    fade.setRepeatCount(Animation::Forever);
                    shade->addAnimation(fade, QStringLiteral("fade"));
                    break;
                }
                case Change::LayerAbove:
                    flash->setOpacity(0.3);
                    break;
                }
            }
            std::vector<QRect> current;
            const bool still = backdrop.update(*root, QSizeF(window), window, 1.0, now);
            if (still) {
                ++stillFrames;
                if (backdrop.remade())
                    ++remadeFrames;
                if (!previousStill || backdrop.remade()) {
                    incremental = backdrop.image().copy();
                    QPainter painter(&incremental);
                    LayerPainter::paint(painter, *root, QSizeF(window), now, &current, nullptr,
                                        LayerPaintContext::Pass::Particles);
                } else {
                    DeferredClear pending(incremental, previous, backdrop.image());
                    {
                        QPainter painter(&incremental);
                        LayerPainter::paint(painter, *root, QSizeF(window), now, &current, &pending,
                                            LayerPaintContext::Pass::Particles);
                    }
                    ASSERT_TRUE(pending.isDone());
                }
            } else {
                incremental = blank();
                paint(incremental, *root, now, &current);
            }
            previous = current;
            previousStill = still;

            QImage fresh = blank();
            paint(fresh, *root, now);
            ASSERT_EQ(incremental, fresh) << "at frame " << frame;
        }
        EXPECT_EQ(previousStill, c.stillAfter);
        EXPECT_GE(stillFrames, 60);
        EXPECT_EQ(remadeFrames, c.change == Change::Opacity || c.change == Change::Colors ? 2 : 1);
    }
}
