// Calm scenes: clear days, still water, open meadows.
#include "SceneParts.h"
#include "SceneRecipes.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace {

// The fish is built in its own frame, with the origin at the given point, the head towards
// positive x at 0.5 of the length and the tail tips at -0.6. Rotation then turns the whole figure,
// clockwise for positive angles because y points down. The outer save and restore keep the
// transform, opacity and clip from reaching the next shape.
void koi(Canvas& c, QPointF at, double length, double angleDeg, const QColor& body, const QColor& patch)
{
    QPainter& p = c.p();
    p.save();
    p.translate(at);
    p.rotate(angleDeg);
    // Painter opacity multiplies with the alpha of every brush below, so the water tone shows
    // through all parts of the fish.
    p.setOpacity(0.85);
    QPainterPath fish;
    fish.moveTo(length * 0.5, 0);
    fish.cubicTo(length * 0.42, -length * 0.16, -length * 0.1, -length * 0.16, -length * 0.35, -length * 0.03);
    fish.lineTo(-length * 0.35, length * 0.03);
    fish.cubicTo(-length * 0.1, length * 0.16, length * 0.42, length * 0.16, length * 0.5, 0);
    QPainterPath tail;
    tail.moveTo(-length * 0.32, 0);
    tail.quadTo(-length * 0.5, -length * 0.2, -length * 0.6, -length * 0.14);
    tail.quadTo(-length * 0.5, 0, -length * 0.6, length * 0.14);
    tail.quadTo(-length * 0.5, length * 0.2, -length * 0.32, 0);
    // Tail and fins go down before the body so that it hides their roots. The tail starts at -0.32
    // of the length while the body ends at -0.35, which leaves no gap between them.
    p.setBrush(alpha(darker(body, 0.2), 0.8));
    p.drawPath(tail);
    p.drawEllipse(QRectF(length * 0.05, -length * 0.22, length * 0.14, length * 0.12));
    p.drawEllipse(QRectF(length * 0.05, length * 0.1, length * 0.14, length * 0.12));
    p.setBrush(body);
    p.drawPath(fish);
    // The patches are plain ellipses that reach past the outline: the first goes out to 0.2 of the
    // length, the body only to about 0.12. Clipping to the fish cuts them to its shape, and the
    // clip must come after the fins, which lie partly outside it.
    p.setClipPath(fish);
    p.setBrush(patch);
    p.drawEllipse(QRectF(-length * 0.05, -length * 0.2, length * 0.25, length * 0.22));
    p.drawEllipse(QRectF(length * 0.28, -length * 0.05, length * 0.2, length * 0.16));
    p.restore();
}

// r is the horizontal radius; the vertical one is 0.42 of it, which makes the pad look flat on the
// water.
void lilyPad(Canvas& c, QPointF at, double r, bool flower)
{
    QPainter& p = c.p();
    p.save();
    // The shadow has a fixed offset of 6 pixels right and down whatever the radius, and has to be
    // drawn before the pad that covers most of it.
    p.setBrush(alpha(rgb(0x0a2a28), 0.35));
    p.drawEllipse(QRectF(at.x() - r + 6, at.y() - r * 0.42 + 6, 2 * r, r * 0.84));
    QPainterPath pad;
    pad.addEllipse(QRectF(at.x() - r, at.y() - r * 0.42, 2 * r, r * 0.84));
    QPainterPath notch;
    // The wedge starts at the centre and runs to 1.2 r, past the rim, so that subtracting it opens
    // the edge instead of leaving a hole inside the pad.
    notch.moveTo(at);
    notch.lineTo(at + QPointF(r * 1.2, -r * 0.12));
    notch.lineTo(at + QPointF(r * 1.2, r * 0.12));
    notch.closeSubpath();
    p.setBrush(rgb(0x4f8a3a));
    p.drawPath(pad.subtracted(notch));
    p.setBrush(alpha(rgb(0x8ac05a), 0.5));
    p.drawEllipse(QRectF(at.x() - r * 0.8, at.y() - r * 0.36, r * 1.2, r * 0.4));
    if (flower) {
        // Seven petals fan out in steps of 23 degrees, from -70 to 68. Each is an upright ellipse
        // standing on the shared pivot, and the inner save and restore stop the rotations from
        // adding up.
        for (int k = 0; k < 7; ++k) {
            p.save();
            p.translate(at + QPointF(-r * 0.2, -r * 0.2));
            p.rotate(-70 + k * 23);
            p.setBrush(k % 2 ? rgb(0xf6c8d8) : rgb(0xee9ab8));
            p.drawEllipse(QRectF(-r * 0.09, -r * 0.5, r * 0.18, r * 0.5));
            p.restore();
        }
        p.setBrush(rgb(0xffd860));
        p.drawEllipse(at + QPointF(-r * 0.2, -r * 0.26), r * 0.08, r * 0.06);
    }
    p.restore();
}

// Every part is a fraction of h measured upwards from baseY, so the lantern scales as one piece.
// The knob is centred at 0.94 h with a vertical radius of 0.06 h, which puts the top exactly h
// above the base. Neighbouring parts overlap slightly, such as the post reaching 0.5 h while the
// slab begins at 0.49 h, to avoid hairline gaps.
void stoneLantern(Canvas& c, double x, double baseY, double h, const QColor& stone)
{
    QPainter& p = c.p();
    p.save();
    p.setBrush(darker(stone, 0.1));
    p.drawRect(QRectF(x - h * 0.2, baseY - h * 0.08, h * 0.4, h * 0.08));
    p.drawRect(QRectF(x - h * 0.06, baseY - h * 0.5, h * 0.12, h * 0.42));
    p.drawRect(QRectF(x - h * 0.18, baseY - h * 0.56, h * 0.36, h * 0.07));
    p.setBrush(stone);
    p.drawRect(QRectF(x - h * 0.13, baseY - h * 0.76, h * 0.26, h * 0.2));
    p.setBrush(rgb(0xffd890));
    p.drawRect(QRectF(x - h * 0.06, baseY - h * 0.72, h * 0.12, h * 0.12));
    QPolygonF roof;
    roof << QPointF(x - h * 0.32, baseY - h * 0.74) << QPointF(x - h * 0.12, baseY - h * 0.9) << QPointF(x + h * 0.12, baseY - h * 0.9)
         << QPointF(x + h * 0.32, baseY - h * 0.74);
    p.setBrush(darker(stone, 0.15));
    p.drawPolygon(roof);
    p.drawEllipse(QPointF(x, baseY - h * 0.94), h * 0.05, h * 0.06);
    p.restore();
}

// The sky runs 40 pixels below the horizon so that an uneven land edge painted over it doesn't
// expose bare canvas.
void sky(Canvas& c, double horizon, const QList<Stop>& stops)
{
    c.linear(QRectF(0, 0, c.w(), horizon + 40), stops);
}

} // namespace

// Layers are painted from back to front: sky, hills, pavilion, bank, water, then what swims and
// floats. Random placement draws on the canvas's generator, so an added or removed draw can shift
// everything placed after it.
void SceneRecipes::koiGarden(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double shore = 880;
    sky(c, shore, {{0, rgb(0x8cc0e8)}, {0.7, rgb(0xd8ecf2)}, {1.0, rgb(0xf4f1e0)}});
    c.softClouds(QRectF(0, 120, W, 300), 8, rgb(0xffffff), 0.6);
    const QPolygonF hills = c.smoothLine(-20, W + 20, 700, 160, 900);
    c.fillUnder(hills, rgb(0x8fb08a));
    c.haze(500, 760, rgb(0xe4eee4), 0.0, 0.45);
    // A small pavilion among clipped shrubs.
    p.setBrush(rgb(0x6a3a2a));
    p.drawRect(QRectF(1720, 640, 16, 150));
    p.drawRect(QRectF(1960, 640, 16, 150));
    QPolygonF roof;
    roof << QPointF(1640, 650) << QPointF(1740, 560) << QPointF(1960, 560) << QPointF(2060, 650) << QPointF(2000, 640)
         << QPointF(1700, 640);
    p.setBrush(rgb(0x3a3a44));
    p.drawPolygon(roof);
    // Clipped shrubs of different sizes, some in pairs, along the far bank.
    for (double x = -60; x < W + 100; x += c.rng().range(180, 420)) {
        const double r = c.rng().range(90, 220);
        c.bush(QPointF(x, 884), r, {rgb(0x3f6a3a), rgb(0x5a8a48), rgb(0x7aa85a)});
        // The companion sits 0.9 r to the right at 0.6 of the size. With r = 100 that is an offset
        // of 90 and a size of 60, close enough for the two to merge.
        if (c.rng().chance(0.4))
            c.bush(QPointF(x + r * 0.9, 886), r * 0.6, {rgb(0x36603a), rgb(0x4f8044), rgb(0x6f9e56)});
    }
    c.tree(560, 870, 640, rgb(0x4a3228), {rgb(0x8a2a22), rgb(0xc0402a), rgb(0xe0683a)}, 1.05);
    c.tree(2300, 880, 520, rgb(0x4a3228), {rgb(0x2f5a34), rgb(0x4a7a44), rgb(0x6a9a58)}, 1.0);
    stoneLantern(c, 1150, 900, 260, rgb(0x9a968a));
    // The pond.
    c.reflect(shore + 10, H, rgb(0x1f5a5a), 0.25, 0.6, 6);
    // This strip covers y 880 to 898 and so hides the seam at 890, where the water begins.
    p.fillRect(QRectF(0, shore, W, 18), rgb(0x5a6a4a));
    const QList<QPair<QColor, QColor>> koiColours{{rgb(0xf07a2a), rgb(0xfaf4ea)}, {rgb(0xfaf4ea), rgb(0xe0402a)},
                                                   {rgb(0xf0a030), rgb(0xfaf4ea)}, {rgb(0xfaf4ea), rgb(0x2a2a2a)}};
    // Nine fish share four colour pairs through the modulo, so the first pair appears three times
    // and the others twice. The 300 pixel side margin keeps even the longest fish, 190, whole.
    // Headings from -40 to 220 degrees leave out the directions that point steeply up towards the
    // far bank.
    for (int i = 0; i < 9; ++i) {
        const auto& col = koiColours[i % koiColours.size()];
        koi(c, QPointF(c.rng().range(300, W - 300), c.rng().range(1060, 1520)), c.rng().range(120, 190),
            c.rng().range(-40, 220), col.first, col.second);
    }
    // Drawn between fish and pads, the glints pass over the koi but stay beneath the leaves.
    c.shimmer(QRectF(0, shore + 30, W, H - shore), rgb(0xffffff), 80, 0.25);
    for (int i = 0; i < 14; ++i)
        lilyPad(c, QPointF(c.rng().range(0, W), c.rng().range(1000, 1560)), c.rng().range(50, 110), c.rng().chance(0.25));
    // The vignette is the last step in this and the other scenes, so it darkens the finished
    // picture as a whole.
    c.vignette(0.25, rgb(0x10201a));
}

void SceneRecipes::alpineLake(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double shore = 1000;
    sky(c, shore, {{0, rgb(0x3f86d8)}, {0.6, rgb(0x9ccaf0)}, {1.0, rgb(0xe2f0f8)}});
    c.cloud(QPointF(600, 300), 520, 110, rgb(0xffffff), rgb(0xd2e2f2));
    c.cloud(QPointF(1900, 220), 420, 90, rgb(0xffffff), rgb(0xd2e2f2));
    const QPolygonF peaks = c.ridge(-20, W + 20, 960, 640, 850, 5, 0.8);
    c.mountains(peaks, rgb(0x8a9ab8), alpha(rgb(0x5a6a8c), 0.55), rgb(0xf6f9fc), 220);
    c.haze(600, 980, rgb(0xdcebf6), 0.0, 0.5);
    // The slope line is computed here but filled only after the first pine row, so that the fill
    // can cover the feet of those trees. The second row is drawn after the fill and stands in
    // front of it.
    const QPolygonF slopes = c.ridge(-20, W + 20, 1010, 220, 600, 3, 0.2);
    c.pineRow(930, -40, W + 40, 22, 60, 130, rgb(0x2f5a48), QColor(), 30);
    c.fillUnder(slopes, rgb(0x3f6e4a));
    c.pineRow(1005, -40, W + 40, 26, 50, 120, rgb(0x234a3a), QColor(), 10);
    c.reflect(shore, H, rgb(0x2a8a9a), 0.15, 0.45, 5);
    c.shimmer(QRectF(0, shore + 10, W, 400), rgb(0xffffff), 120, 0.35);
    QPolygonF meadow;
    // The meadow edge is sampled every 8 pixels and starts and ends beyond the canvas. Two sine
    // waves of about 1885 and 691 pixels keep it from looking regular; their amplitudes of 60 and
    // 40 hold y between 1280 and 1480.
    for (double x = -10; x <= W + 10; x += 8)
        meadow << QPointF(x, 1380 + 60 * std::sin(x / 300) + 40 * std::sin(x / 110 + 2) - std::pow(std::abs(x - 400) / 400.0, 0.5) * 0);
    c.fillUnderGradient(meadow, rgb(0x7ab05a), rgb(0x3f7a3a), 1320, H);
    c.grass(QRectF(0, 1380, W, 220), rgb(0x5a9a48), 900, 20, 70);
    c.flowers(QRectF(0, 1420, W, 180), {rgb(0xffffff), rgb(0xffd840), rgb(0xb07ae0), rgb(0xff8aa8)}, 260, 3, 9);
    SceneParts::rock(c, QPointF(700, 1430), 260, 130, rgb(0x8a8a8e));
    SceneParts::rock(c, QPointF(880, 1440), 140, 70, rgb(0x7a7a80));
    // These pines come after the grass and flowers because they frame the view from the very
    // front.
    c.pine(2300, 1500, 900, rgb(0x1f4a36), QColor(), 0.44);
    c.pine(2480, 1520, 700, rgb(0x1a4030), QColor(), 0.44);
    c.vignette(0.2, rgb(0x10202a));
}

void SceneRecipes::wildflowerMeadow(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 980;
    sky(c, horizon, {{0, rgb(0x6a9ad0)}, {0.55, rgb(0xb8d0e0)}, {0.85, rgb(0xf8d8b0)}, {1.0, rgb(0xffe6b8)}});
    c.sun(QPointF(560, 760), 70, rgb(0xfffbe8), rgb(0xffd890), 1.1);
    c.softClouds(QRectF(0, 150, W, 350), 8, rgb(0xfff4e8), 0.55);
    // Three hill lines step down the canvas, at 980, 1080 and 1230. Each is filled before the next
    // is drawn, so a nearer hill overlaps the one behind it, and the tree on the middle hill has
    // to be drawn before the near hill.
    const QPolygonF far = c.smoothLine(-20, W + 20, horizon, 160, 800);
    c.fillUnder(far, rgb(0x9ab8a0));
    c.haze(horizon - 160, horizon + 40, rgb(0xf4e4c8), 0.0, 0.5);
    const QPolygonF mid = c.smoothLine(-20, W + 20, 1080, 140, 700);
    c.fillUnderGradient(mid, rgb(0x9ac070), rgb(0x6a9a4a), 960, 1200);
    c.tree(1720, 1000, 520, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)}, 1.0);
    const QPolygonF near = c.smoothLine(-20, W + 20, 1230, 60, 600);
    c.fillUnderGradient(near, rgb(0x8ab85a), rgb(0x4a7a34), 1170, H);
    // Small blooms of size 2 to 4 sit higher up as distant colour; the later call scatters 4 to 18
    // lower down. The difference in size is what gives the meadow its depth.
    c.flowers(QRectF(0, 1100, W, 120), {rgb(0xe84a3a), rgb(0xffffff), rgb(0xffd840), rgb(0x8a7ae0)}, 400, 2, 4);
    c.grass(QRectF(0, 1250, W, 350), rgb(0x5a9a3a), 1600, 30, 120);
    c.flowers(QRectF(0, 1240, W, 360), {rgb(0xe84a3a), rgb(0xffffff), rgb(0xffd840), rgb(0x7a8ae8), rgb(0xf090c0)}, 900, 4, 18);
    // This shares its centre with the sun and lays warm light over the finished ground, so the two
    // points need to move together.
    c.glow(QPointF(560, 760), 1400, rgb(0xffc870), 0.18);
    c.vignette(0.22, rgb(0x302010));
}

void SceneRecipes::valleyStonePath(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double horizon = 900;
    sky(c, horizon, {{0, rgb(0x5a9ae0)}, {0.7, rgb(0xb8dcf2)}, {1.0, rgb(0xeaf4f4)}});
    c.cloud(QPointF(900, 260), 460, 100, rgb(0xffffff), rgb(0xd6e4f2));
    c.cloud(QPointF(2100, 380), 380, 80, rgb(0xffffff), rgb(0xd6e4f2));
    const QPolygonF peaks = c.ridge(-20, W + 20, 900, 420, 700, 4, 0.6);
    c.mountains(peaks, rgb(0x90a6c0), alpha(rgb(0x6a80a0), 0.5), rgb(0xf4f8fc), 90);
    c.haze(600, 920, rgb(0xe4f0f4), 0.0, 0.55);
    const QPolygonF h1 = c.smoothLine(-20, W + 20, 960, 160, 700);
    c.fillUnder(h1, rgb(0x7aa86a));
    // The row starts at x 1700, which keeps the pines on the right. The next hill is filled over
    // the ground in front of them.
    c.pineRow(960, 1700, W + 40, 26, 50, 110, rgb(0x3a6a44), QColor(), 20);
    const QPolygonF h2 = c.smoothLine(-20, W + 20, 1060, 120, 600);
    c.fillUnder(h2, rgb(0x8ab870));
    c.tree(420, 1060, 340, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    c.tree(600, 1070, 260, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    const QPolygonF h3 = c.smoothLine(-20, W + 20, 1200, 70, 600);
    c.fillUnderGradient(h3, rgb(0x9ac878), rgb(0x5a8a42), 1130, H);
    // The winding stone path: flat stones along a curve, larger when near.
    const QPointF farPt(1400, 1050), ctrl1(900, 1200), ctrl2(1900, 1400), nearPt(1150, 1650);
    // The path is a cubic Bezier curve walked from far to near, so that nearer stones overlap
    // farther ones. At t = 0.5 the weights 0.125, 0.375, 0.375 and 0.125 give the point (1368.75,
    // 1312.5), and the size is 8 + 110 * 0.25 = 35.5. Squaring t keeps the stones small for longer
    // in the distance; at the near end they reach 118.
    for (int i = 0; i <= 80; ++i) {
        const double t = i / 80.0;
        const double u = 1 - t;
        const QPointF pt = farPt * (u * u * u) + ctrl1 * (3 * u * u * t) + ctrl2 * (3 * u * t * t) + nearPt * (t * t * t);
        const double size = 8 + 110 * t * t;
        for (int k = -1; k <= 1; ++k) {
            // Three stones lie side by side, 1.2 sizes apart and 1.04 sizes wide, which leaves a
            // gap of 0.16 before the jitter. The offset is horizontal rather than across the
            // curve, and the jitter scales with size so that far stones don't scatter.
            const QPointF s = pt + QPointF(k * size * 1.2 + c.rng().range(-0.2, 0.2) * size, c.rng().range(-0.15, 0.15) * size);
            p.setBrush(alpha(QColor(0, 0, 0), 0.2));
            p.drawEllipse(s + QPointF(size * 0.08, size * 0.1), size * 0.55, size * 0.3);
            p.setBrush(mix(rgb(0xb8b0a0), rgb(0xd8d0c0), c.rng().unit()));
            p.drawEllipse(s, size * 0.52, size * 0.28);
        }
    }
    // Grass follows the stones so that blades can overlap the edges of the path.
    c.grass(QRectF(0, 1250, W, 350), rgb(0x5a9a3a), 1000, 24, 90);
    c.flowers(QRectF(0, 1200, W, 400), {rgb(0xffffff), rgb(0xffd840), rgb(0xc890e0)}, 300, 3, 10);
    c.vignette(0.2, rgb(0x10202a));
}

void SceneRecipes::quietBay(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double sea = 960;
    sky(c, sea, {{0, rgb(0x3a4a8a)}, {0.45, rgb(0x9a7aa8)}, {0.8, rgb(0xf0a890)}, {1.0, rgb(0xffd0a0)}});
    c.sun(QPointF(1100, 900), 80, rgb(0xfff2d8), rgb(0xffb070), 1.2);
    c.cloud(QPointF(500, 400), 600, 70, rgb(0xffc0b0), rgb(0xc07898));
    c.cloud(QPointF(1800, 300), 500, 60, rgb(0xffc8b8), rgb(0xb07090));
    // The far coast ends at x 900 and leaves open water beneath the sun at x 1100.
    const QPolygonF farCoast = c.smoothLine(-20, 900, sea, 90, 400);
    c.fillUnder(farCoast, rgb(0x7a6a8a));
    // A headland with a lighthouse on the right.
    QPolygonF cliff;
    cliff << QPointF(1700, sea + 2) << QPointF(1850, 820) << QPointF(2050, 760) << QPointF(2300, 740) << QPointF(2580, 720)
          << QPointF(2580, sea + 2);
    c.p().save();
    c.p().setBrush(rgb(0x4a3a5a));
    c.p().drawPolygon(cliff);
    c.p().setBrush(rgb(0xf4eee4));
    // The foot at y 750 is matched to the cliff, whose edge runs from about 750.4 to 745.6 across
    // the width of the tower. Changing the cliff points nearby would leave the tower floating or
    // sunk.
    c.p().drawRect(QRectF(2170, 560, 60, 190));
    c.p().setBrush(rgb(0xc0403a));
    c.p().drawRect(QRectF(2170, 610, 60, 30));
    c.p().drawRect(QRectF(2170, 680, 60, 30));
    c.p().setBrush(rgb(0x2a2a3a));
    c.p().drawRect(QRectF(2160, 530, 80, 34));
    QPolygonF cap;
    cap << QPointF(2160, 532) << QPointF(2200, 500) << QPointF(2240, 532);
    c.p().drawPolygon(cap);
    c.p().restore();
    // The light is centred on the lamp room and drawn before the water, along with the rest of the
    // headland.
    c.glow(QPointF(2200, 548), 120, rgb(0xffe0a0), 0.7);
    c.reflect(sea, H, rgb(0x3a3a6a), 0.1, 0.55, 9);
    // The sun's path on the water.
    c.shimmer(QRectF(950, sea + 10, 300, 600), rgb(0xfff0c8), 220, 0.6);
    c.shimmer(QRectF(0, sea + 10, W, 600), rgb(0xffd8b0), 120, 0.25);
    SceneParts::boat(c, QPointF(700, 1040), 180, rgb(0x3a2a3a), true);
    SceneParts::boat(c, QPointF(1500, 1000), 110, rgb(0x3a2a3a), true);
    // Beach and dune grass in front.
    QPolygonF beach;
    for (double x = -10; x <= W + 10; x += 8)
        beach << QPointF(x, 1400 + 80 * std::sin(x / 500 + 1) + std::pow(std::max(0.0, x - 1500) / 1060.0, 2) * -120);
    c.fillUnderGradient(beach, rgb(0xe8c8a0), rgb(0xb08a6a), 1280, H);
    c.grass(QRectF(1700, 1300, 900, 300), rgb(0x8a8a4a), 500, 40, 140);
    c.grass(QRectF(0, 1420, 600, 180), rgb(0x8a8a4a), 300, 40, 120);
    c.vignette(0.3, rgb(0x1a1030));
}

void SceneRecipes::sunlitForest(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    c.linear(QRectF(0, 0, W, H), {{0, rgb(0xd8ecc8)}, {0.5, rgb(0xa8c890)}, {1.0, rgb(0x5a7a44)}});
    // Rows of trunks, far ones pale in the green haze.
    for (int layer = 0; layer < 4; ++layer) {
        const double t = layer / 3.0;
        const QColor trunk = mix(rgb(0xb8c8a0), rgb(0x3a2e22), t);
        const double width = 20 + 70 * t;
        const double groundY = 1050 + 140 * t;
        for (double x = c.rng().range(-100, 0); x < W + 100; x += c.rng().range(160, 360) * (1 + t)) {
            // The nearest layer leaves x 900 to 1700 free so that no large trunk blocks the path.
            // The continue still runs the loop's step, so x keeps advancing by a random amount.
            if (layer == 3 && x > 900 && x < 1700)
                continue;
            p.setBrush(trunk);
            QPolygonF stem;
            // Trunks start above the top edge and taper to 76 percent of their foot width. Their
            // tops are later hidden by the canopy.
            stem << QPointF(x - width * 0.5, groundY + 30) << QPointF(x - width * 0.38, -20) << QPointF(x + width * 0.38, -20)
                 << QPointF(x + width * 0.5, groundY + 30);
            p.drawPolygon(stem);
            p.setBrush(QColor(0, 0, 0, int(30 + 40 * t)));
            p.drawRect(QRectF(x + width * 0.1, -20, width * 0.32, groundY + 50));
        }
        // Haze goes over each layer before the next is drawn, so it builds up on the far trunks.
        // Its strength falls to 0 at the last layer, which stays clear.
        c.haze(0, 1300, rgb(0xd8ecc0), 0.25 * (1 - t), 0.1 * (1 - t));
    }
    // The canopy.
    for (int i = 0; i < 26; ++i)
        c.bush(QPointF(i * 110 - 60, c.rng().range(80, 260)), c.rng().range(220, 320),
               {rgb(0x3a5a2a), rgb(0x5a8a3a), rgb(0x8ab858)});
    c.rays(QPointF(700, -200), 0.75, 1.35, 9, 2000, rgb(0xfff4c8), 0.55);
    // Forest floor with ferns and a path.
    const QPolygonF floor = c.smoothLine(-20, W + 20, 1180, 40, 600);
    c.fillUnderGradient(floor, rgb(0x7aa04a), rgb(0x3f5a2a), 1150, H);
    SceneParts::path(c, QPointF(1300, 1640), 620, QPointF(1290, 1180), 60, rgb(0xb8a078), -160);
    // The two grass areas leave x 1000 to 1650 open for the path painted just before.
    c.grass(QRectF(0, 1200, 1000, 400), rgb(0x4a8a3a), 700, 30, 140);
    c.grass(QRectF(1650, 1200, 910, 400), rgb(0x4a8a3a), 700, 30, 140);
    c.flowers(QRectF(0, 1250, W, 350), {rgb(0xffffff), rgb(0xffe070)}, 160, 3, 8);
    c.glow(QPointF(1100, 1000), 1000, rgb(0xfff0b0), 0.2);
    c.vignette(0.35, rgb(0x102010));
}
