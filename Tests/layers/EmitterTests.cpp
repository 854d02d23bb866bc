// The particle simulation: reproducible from its seed, counts from its rates,
// births where the shape says and in the cone the cell asks for.
#include "LayerTestSupport.h"

#include "platform/layers/EmitterLayer.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/LayerPainter.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Builds emitters with a fixed seed, asks them for particles, counts or painted frames at chosen
// times, and checks the answers against closed formulas or against each other. Queries take the
// time as an argument, so a test can look ahead or back without stepping a simulation. An emitter
// outside a host first needs resolvePendingTimes(0.0), which makes query times and birth times
// count from zero. The burst test attaches its emitter to a LayerHost instead, so its times are
// those of the fake clock.
QImage dot(int size, QColor color = Qt::white)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

// The non-zero ranges give particles differing lifetimes, speeds, sizes and spins, so comparing
// two emitters also compares their seeded draws. Longitude -pi/2 points down, since y grows
// upwards.
EmitterCell leafCell()
{
    EmitterCell cell;
    cell.contents = dot(8);
    cell.contentsScale = 2.0;
    cell.birthRate = 11.0;
    cell.lifetime = 15.0;
    cell.lifetimeRange = 5.0;
    cell.velocity = 82.0;
    cell.velocityRange = 26.0;
    cell.emissionLongitude = -std::numbers::pi / 2;
    cell.emissionRange = 0.45;
    cell.xAcceleration = 8.0;
    cell.yAcceleration = -6.0;
    cell.scale = 0.9;
    cell.scaleRange = 0.14;
    cell.spin = 1.8;
    cell.spinRange = 2.5;
    cell.alphaSpeed = 0.008;
    cell.alpha = 0.9;
    return cell;
}

// The line is centred at x = 400 and 1040 wide, so it runs from -120 to 920, beyond both sides of
// the 800 wide frame and 30 above its top. The emission start is still open on return; the caller
// must resolve it or attach the layer to a host.
std::shared_ptr<EmitterLayer> makeEmitter(quint32 seed, std::vector<EmitterCell> cells)
{
    auto e = EmitterLayer::create();
    e->setFrame(QRectF(0, 0, 800, 600));
    e->setEmitterShape(EmitterLayer::Shape::Line);
    e->setEmitterMode(EmitterLayer::Mode::Surface);
    e->setEmitterPosition(QPointF(400, 630));
    e->setEmitterSize(QSizeF(1040, 1));
    e->setSeed(seed);
    e->setCells(cells);
    return e;
}

using EmitterTest = LayerTest;

TEST_F(EmitterTest, SameSeedAndTimeGiveTheSameParticlesWhateverCameBefore)
{
    auto a = makeEmitter(42, {leafCell()});
    auto b = makeEmitter(42, {leafCell()});
    auto c = makeEmitter(43, {leafCell()});
    // All three must start at the same moment, or equal query times would mean different ages.
    for (auto* e : {a.get(), b.get(), c.get()})
        e->resolvePendingTimes(0.0);

    // b is looked at many times first; a only once.
    for (double t = 0.0; t < 30.0; t += 0.37)
        (void)b->particlesAt(t);
    const auto pa = a->particlesAt(30.0);
    const auto pb = b->particlesAt(30.0);
    // Without this, two empty lists would pass the comparison below having compared nothing.
    ASSERT_FALSE(pa.empty());
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].index, pb[i].index);
        EXPECT_EQ(pa[i].position, pb[i].position);
        EXPECT_EQ(pa[i].angle, pb[i].angle);
        EXPECT_EQ(pa[i].alpha, pb[i].alpha);
    }
    const auto pc = c->particlesAt(30.0);
    ASSERT_FALSE(pc.empty());
    EXPECT_NE(pa.front().position, pc.front().position);

    // The same holds for whole painted frames.
    auto frame = [](EmitterLayer& e, double t) {
        QImage img(200, 150, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        // The layer is 800 × 600 and the image 200 × 150, so a quarter scale fits the whole layer
        // in.
        p.scale(0.25, 0.25);
        LayerPainter::paint(p, e, QSizeF(800, 600), t);
        return img;
    };
    const QImage first = frame(*a, 25.0);
    (void)frame(*a, 12.0);
    // The frame at 12 s lies in between, so this fails if painting an earlier time leaves state
    // behind that changes a later one.
    EXPECT_EQ(frame(*a, 25.0), first);
    EXPECT_EQ(frame(*b, 25.0), first);
}

TEST_F(EmitterTest, SteadyCountIsBirthRateTimesLifetime)
{
    const struct
    {
        double rate;
        double lifetime;
        // Set on the layer, it multiplies the cell's own rate: 11 × 0.45 gives 4.95 births a
        // second, and over 15 s about 74 living particles.
        double layerRate;
    } cases[] = {{10.0, 5.0, 1.0}, {1.6, 46.0, 1.0}, {150.0, 10.0, 1.0}, {11.0, 15.0, 0.45}, {0.08, 30.0, 1.0}};
    for (const auto& c : cases) {
        EmitterCell cell;
        cell.contents = dot(4);
        cell.birthRate = c.rate;
        cell.lifetime = c.lifetime;
        auto e = makeEmitter(1, {cell});
        e->setBirthRate(c.layerRate);
        e->resolvePendingTimes(0.0);
        const double expected = c.rate * c.layerRate * c.lifetime;
        // Both times are past one lifetime, when deaths balance births. The margin of one allows
        // for where births fall against the window: 0.08 × 30 = 2.4 accepts 1 to 4.
        for (double t : {2.0 * c.lifetime, 3.3 * c.lifetime}) {
            const int n = e->particleCountAt(t);
            EXPECT_GE(n, int(std::floor(expected)) - 1) << c.rate << " at " << t;
            EXPECT_LE(n, int(std::ceil(expected)) + 1) << c.rate << " at " << t;
        }
        // Before it has lived a lifetime, the count grows with time.
        const double half = c.lifetime / 2.0;
        // Nothing has died yet, so the count is simply the births so far: at 10 a second and a
        // lifetime of 5 s, 25 after 2.5 s.
        EXPECT_NEAR(e->particleCountAt(half), c.rate * c.layerRate * half, 1.0);
    }
}

TEST_F(EmitterTest, StoppingBirthsLetsTheBornLiveOnThenEmpties)
{
    // A seeding burst: emits for 0.12 s at 130/s, particles live 7 s.
    LayerHost host;
    auto root = Layer::create();
    host.setRootLayer(root);
    EmitterCell cell = leafCell();
    cell.birthRate = 130.0;
    cell.lifetime = 7.0;
    // With no spread each particle lives exactly 7 s, which lets the checks below name the moment
    // the layer empties.
    cell.lifetimeRange = 0.0;
    auto e = makeEmitter(5, {cell});
    root->addSublayer(e);
    const double start = e->emissionStart();
    EXPECT_DOUBLE_EQ(start, now());

    clock.advance(0.12);
    e->setBirthRate(0.0);
    const double t0 = e->currentTime();
    const int born = e->particleCountAt(t0);
    // 130 × 0.12 is 15.6, so 15 or 16 births pass.
    EXPECT_NEAR(born, 130.0 * 0.12, 1.0);
    EXPECT_EQ(e->particleCountAt(t0 + 3.0), born);
    EXPECT_TRUE(e->isAnimatingAt(t0 + 6.0));
    // The last birth is at most 0.12 s after the start, so the last death comes by 7.12 s.
    EXPECT_EQ(e->particleCountAt(start + 7.2), 0);
    EXPECT_FALSE(e->isAnimatingAt(start + 7.2));

    // Births resume from where the rate is raised again.
    clock.advance(20.0);
    e->setBirthRate(1.0);
    const double t1 = e->currentTime();
    // The 20 s spent at rate zero must not be filled in afterwards; old particles are long dead
    // and new ones start from here.
    EXPECT_EQ(e->particleCountAt(t1), 0);
    EXPECT_NEAR(e->particleCountAt(t1 + 1.0), 130.0, 1.0);
}

TEST_F(EmitterTest, BirthsFollowTheShapeAndTheCone)
{
    EmitterCell cell;
    cell.contents = dot(4);
    cell.birthRate = 200.0;
    cell.lifetime = 2.0;
    cell.velocity = 100.0;
    cell.emissionLongitude = -std::numbers::pi / 2;
    cell.emissionRange = 0.7;

    // Line: born on the line y = 630, heading down within ±0.35 rad (the
    // range is the cone's full width). Without acceleration the drop over
    // the age gives the direction's deviation from straight down.
    auto line = makeEmitter(9, {cell});
    line->resolvePendingTimes(0.0);
    double widest = 0.0;
    int count = 0;
    for (const auto& p : line->particlesAt(5.0)) {
        const double travelled = 100.0 * (5.0 - p.birthTime);
        const double drop = 630.0 - p.position.y();
        // The drop is one side of a triangle whose longest side is the distance travelled, so it
        // can't be larger. Their ratio is the cosine of the deviation; the clamp below keeps
        // rounding from pushing it outside what acos accepts.
        ASSERT_LE(drop, travelled + 1e-6);
        widest = std::max(widest, std::acos(std::clamp(drop / travelled, -1.0, 1.0)));
        // The line reaches 520 to each side of 400, and a particle at the cone's edge drifts a
        // further travelled × sin(0.35) sideways.
        EXPECT_GE(p.position.x(), 400.0 - 520.0 - travelled * std::sin(0.35) - 1e-6);
        EXPECT_LE(p.position.x(), 400.0 + 520.0 + travelled * std::sin(0.35) + 1e-6);
        ++count;
    }
    // 200 births a second, each living 2 s.
    EXPECT_EQ(count, 400);
    EXPECT_LE(widest, 0.35 + 1e-9);
    // The upper bound alone would also pass if all particles fell straight down; this one demands
    // that the cone is used nearly to its edge.
    EXPECT_GE(widest, 0.33);

    // Rectangle volume, no motion: births fill the rectangle.
    cell.velocity = 0.0;
    auto box = makeEmitter(9, {cell});
    box->setEmitterShape(EmitterLayer::Shape::Rectangle);
    box->setEmitterMode(EmitterLayer::Mode::Volume);
    box->setEmitterPosition(QPointF(400, 204));
    box->setEmitterSize(QSizeF(760, 252));
    box->resolvePendingTimes(0.0);
    // Centre (400, 204) less half of 760 × 252 gives the corner (20, 78).
    const QRectF area(20, 78, 760, 252);
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const auto& p : box->particlesAt(5.0)) {
        EXPECT_TRUE(area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p.position)) << p.position.x() << "," << p.position.y();
        left = std::min(left, p.position.x());
        right = std::max(right, p.position.x());
        bottom = std::min(bottom, p.position.y());
        top = std::max(top, p.position.y());
    }
    // Lying inside the area is not enough: births must also spread over most of its 760 × 252.
    EXPECT_GT(right - left, 700.0);
    EXPECT_GT(top - bottom, 220.0);
}

TEST_F(EmitterTest, ClosedFormMotionScaleSpinAndFade)
{
    EmitterCell cell;
    cell.contents = dot(4);
    cell.birthRate = 1.0;
    // Far longer than the 20 s looked at, so even the earliest particle is still there to measure.
    cell.lifetime = 100.0;
    cell.velocity = 10.0;
    // Longitude 0 points along +x, so the expected y has only the acceleration term.
    cell.emissionLongitude = 0.0;
    cell.xAcceleration = 2.0;
    cell.yAcceleration = -4.0;
    cell.scale = 1.0;
    cell.scaleSpeed = 0.1;
    cell.spin = 0.5;
    cell.alpha = 0.9;
    cell.alphaSpeed = -0.1;
    auto e = EmitterLayer::create();
    e->setEmitterPosition(QPointF(50, 50));
    e->setCells({cell});
    e->resolvePendingTimes(0.0);
    const auto particles = e->particlesAt(20.0);
    ASSERT_FALSE(particles.empty());
    const auto& p = particles.front();
    // Expected values come from the particle's own birth time, so the test doesn't depend on which
    // one comes first. At age 10, x would be 50 + 100 + 100 = 250 and y would be 50 - 200 = -150.
    const double age = 20.0 - p.birthTime;
    EXPECT_NEAR(p.position.x(), 50.0 + 10.0 * age + 0.5 * 2.0 * age * age, 1e-9);
    EXPECT_NEAR(p.position.y(), 50.0 - 0.5 * 4.0 * age * age, 1e-9);
    EXPECT_NEAR(p.scale, 1.0 + 0.1 * age, 1e-9);
    EXPECT_NEAR(p.angle, 0.5 * age, 1e-9);
    // The fade reaches zero at age 9 and must stay there instead of turning negative.
    EXPECT_NEAR(p.alpha, std::max(0.0, 0.9 - 0.1 * age), 1e-9);
}

} // namespace
