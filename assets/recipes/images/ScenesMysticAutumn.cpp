// Mystic scenes (mist, soft light, quiet water) and autumn scenes (warm
// foliage, falling leaves, late-afternoon sun).
#include "SceneParts.h"
#include "SceneRecipes.h"

#include <QLinearGradient>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twenty points, 18 degrees apart, go round the centre starting at the top. Every fourth one is a
// lobe tip at full radius, the points midway between tips are notches at 0.45, and the rest lie at
// 0.7. A leaf of size 20 therefore has its top tip 10 pixels from the centre.
void mapleLeaf(Canvas& c, QPointF at, double size, double angleDeg, const QColor& color)
{
    QPainter& p = c.p();
    p.save();
    p.translate(at);
    p.rotate(angleDeg);
    QPolygonF leaf;
    // Five lobes around the stem.
    const int points = 20;
    for (int i = 0; i < points; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / points;
        const int lobe = i % 4;
        double r = lobe == 0 ? 1.0 : (lobe == 2 ? 0.45 : 0.7);
        // Only the five points nearest the bottom pass this test, i = 8 to 12. Halving them
        // shortens the two lower lobes, to 5 pixels for size 20, and clears room for the stem.
        if (std::sin(a) > 0.6)
            r *= 0.5;
        leaf << QPointF(std::cos(a) * r * size * 0.5, std::sin(a) * r * size * 0.5);
    }
    p.setBrush(color);
    p.drawPolygon(leaf);
    // The pen is set after the blade is filled, so it draws only the stem. The minimum of 1 takes
    // effect below size 25, where the scaled width would get too thin; restore then removes the
    // pen.
    p.setPen(QPen(darker(color, 0.3), std::max(1.0, size * 0.04)));
    p.drawLine(QPointF(0, 0), QPointF(0, size * 0.45));
    p.restore();
}

// One random t sets both height and size, so leaves lower in the area are larger, as if nearer.
// With sizes 10 to 26, a leaf halfway down is 18 before the jitter, and one at the bottom can
// reach 27.6, slightly above sMax. The colour list must not be empty, since one entry is picked
// for each leaf.
void scatterLeaves(Canvas& c, const QRectF& area, int count, double sMin, double sMax, const QList<QColor>& colours)
{
    for (int i = 0; i < count; ++i) {
        const double t = c.rng().unit();
        mapleLeaf(c, QPointF(area.left() + c.rng().unit() * area.width(), area.top() + t * area.height()),
                  sMin + (sMax - sMin) * t * c.rng().range(0.7, 1.1), c.rng().range(0, 360),
                  colours[c.rng().between(0, int(colours.size()) - 1)]);
    }
}

const QList<QColor> kAutumn{rgb(0xc8401e), rgb(0xe0702a), rgb(0xf0a030), rgb(0xa82a1e), rgb(0xd8902a)};

// Each call picks one of three palettes, ordered from dark to light, so neighbouring trees differ.
// The pick uses the canvas's generator and so takes part in the scene's random sequence.
QList<QColor> autumnFoliage(Canvas& c)
{
    static const QList<QList<QColor>> sets{{rgb(0x8a2a18), rgb(0xc8481e), rgb(0xf08a30)},
                                           {rgb(0x9a5a14), rgb(0xd8902a), rgb(0xf8c850)},
                                           {rgb(0x7a2a1a), rgb(0xb83a22), rgb(0xe8683a)}};
    return sets[c.rng().between(0, int(sets.size()) - 1)];
}

// cx is the centre line and baseY the ground; everything else scales from them. At scale 1 the
// platform takes 50 pixels, the columns 330 and the roof with its ball another 284, 664 in all.
void bandstand(Canvas& c, double cx, double baseY, double scale)
{
    QPainter& p = c.p();
    const double w = 620 * scale, h = 330 * scale;
    p.save();
    // Platform.
    p.setBrush(rgb(0xe8e0d0));
    p.drawRect(QRectF(cx - w * 0.56, baseY - 50 * scale, w * 1.12, 50 * scale));
    p.setBrush(rgb(0xb8ac98));
    p.drawRect(QRectF(cx - w * 0.56, baseY - 14 * scale, w * 1.12, 14 * scale));
    p.setBrush(rgb(0xc8b090));
    // The lighter panel is 180 wide, matching the opening left in the railing above it.
    p.drawRect(QRectF(cx - 90 * scale, baseY - 50 * scale, 180 * scale, 50 * scale));
    // Columns and railing.
    for (int k = 0; k < 5; ++k) {
        const double x = cx - w * 0.5 + k * w / 4;
        p.setBrush(rgb(0xf4efe6));
        p.drawRect(QRectF(x - 9 * scale, baseY - 50 * scale - h, 18 * scale, h));
    }
    p.setPen(QPen(rgb(0xf4efe6), 6 * scale));
    p.drawLine(QPointF(cx - w * 0.5, baseY - 120 * scale), QPointF(cx - 90 * scale, baseY - 120 * scale));
    p.drawLine(QPointF(cx + 90 * scale, baseY - 120 * scale), QPointF(cx + w * 0.5, baseY - 120 * scale));
    // Posts stand every 22 units and stop short of the opening, ten on each side at scale 1.
    for (double x = cx - w * 0.5; x < cx - 90 * scale; x += 22 * scale)
        p.drawLine(QPointF(x, baseY - 120 * scale), QPointF(x, baseY - 50 * scale));
    for (double x = cx + 90 * scale; x < cx + w * 0.5; x += 22 * scale)
        p.drawLine(QPointF(x, baseY - 120 * scale), QPointF(x, baseY - 50 * scale));
    // The railing needed a pen; without this reset the roof and trim would get outlines as well.
    p.setPen(Qt::NoPen);
    // Roof: a wide bell shape with a finial.
    const double roofBase = baseY - 50 * scale - h;
    QPainterPath roof;
    roof.moveTo(cx - w * 0.62, roofBase + 10 * scale);
    roof.quadTo(cx - w * 0.3, roofBase - 40 * scale, cx - 30 * scale, roofBase - 210 * scale);
    roof.lineTo(cx + 30 * scale, roofBase - 210 * scale);
    roof.quadTo(cx + w * 0.3, roofBase - 40 * scale, cx + w * 0.62, roofBase + 10 * scale);
    roof.closeSubpath();
    p.setBrush(rgb(0x3a5a4a));
    p.drawPath(roof);
    // The shading is a plain rectangle over the right half, and the clip bends it to the roof's
    // curve. Clipping has to be switched off again before the trim, which extends below the roof's
    // edge.
    p.setClipPath(roof);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(cx, roofBase - 220 * scale, w, 240 * scale));
    p.setClipping(false);
    p.setBrush(rgb(0xf4efe6));
    p.drawRect(QRectF(cx - w * 0.62, roofBase + 4 * scale, w * 1.24, 18 * scale));
    for (double x = cx - w * 0.6; x < cx + w * 0.6; x += 30 * scale)
        p.drawEllipse(QPointF(x + 15 * scale, roofBase + 24 * scale), 9 * scale, 7 * scale);
    p.setBrush(rgb(0xd9b25a));
    // The shaft reaches 2 units below the flat roof top, so no gap shows between them.
    p.drawRect(QRectF(cx - 5 * scale, roofBase - 270 * scale, 10 * scale, 62 * scale));
    p.drawEllipse(QPointF(cx, roofBase - 272 * scale), 12 * scale, 12 * scale);
    p.restore();
    // Lights along the eaves.
    for (double x = cx - w * 0.58; x <= cx + w * 0.58; x += 60 * scale) {
        c.glow(QPointF(x, roofBase + 36 * scale), 40 * scale, rgb(0xffc870), 0.5);
        p.setBrush(rgb(0xfff0c8));
        p.drawEllipse(QPointF(x, roofBase + 36 * scale), 5 * scale, 6 * scale);
    }
}

} // namespace

void SceneRecipes::mistyStoneBridge(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double water = 1150;
    c.linear(QRectF(0, 0, W, water), {{0, rgb(0xb8c4c4)}, {0.6, rgb(0xd8dcd6)}, {1.0, rgb(0xe8e6dc)}});
    c.glow(QPointF(1700, 420), 800, rgb(0xfff6e0), 0.3);
    // Each row of pines is larger, darker and 110 pixels lower than the one before. The fog drawn
    // after it veils its feet and gives the next row a pale ground to stand out against.
    for (int layer = 0; layer < 3; ++layer) {
        const double t = layer / 2.0;
        const QColor col = mix(rgb(0xaab4b0), rgb(0x5a6a62), t);
        c.pineRow(820 + layer * 110, -60, W + 60, 50 + layer * 30, 140 + layer * 90, 300 + layer * 140, col, QColor(), 20);
        c.fog(820 + layer * 110, 140, rgb(0xeceee8), 0.7, 16);
    }
    const QPolygonF bank = c.smoothLine(-20, W + 20, water - 10, 20, 400);
    c.fillUnder(bank, rgb(0x6a7a6a));
    // The arch bottom is set 5 pixels below the waterline, so the piers meet the water without a
    // gap.
    SceneParts::stoneBridge(c, 520, 2040, 900, water + 5, rgb(0x7a7e78), QColor());
    c.reflect(water, H, rgb(0x8a9a94), 0.25, 0.55, 4);
    // This bank of fog follows the water so that it can soften the line where the two halves meet.
    c.fog(water - 40, 160, rgb(0xf2f2ec), 0.75, 20);
    c.fog(1380, 200, rgb(0xf2f2ec), 0.35, 12);
    c.reeds(0, 700, 1560, 60, 120, 300, rgb(0x4a5a44));
    c.reeds(1900, W, 1580, 50, 120, 300, rgb(0x4a5a44));
    c.vignette(0.22, rgb(0x303830));
}

void SceneRecipes::mistyLake(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double water = 960;
    c.linear(QRectF(0, 0, W, water), {{0, rgb(0x8a9cc0)}, {0.6, rgb(0xc8c8dc)}, {1.0, rgb(0xf0dcd8)}});
    c.glow(QPointF(1500, 880), 700, rgb(0xffe8d0), 0.35);
    c.pineRow(940, -60, W + 60, 40, 120, 260, rgb(0x8a92b0), QColor(), 20);
    c.fog(900, 160, rgb(0xf0eaf0), 0.6, 16);
    // The two darker rows leave x 1100 to 1900 open, centred on the glow at 1500, which keeps the
    // bright middle of the lake visible.
    c.pineRow(965, -60, 1100, 50, 180, 380, rgb(0x56607e), QColor(), 10);
    c.pineRow(965, 1900, W + 60, 50, 180, 380, rgb(0x56607e), QColor(), 10);
    c.reflect(water, H, rgb(0x6a7498), 0.15, 0.5, 5);
    c.fog(water + 10, 120, rgb(0xf6f0f4), 0.7, 22);
    c.fog(1200, 160, rgb(0xf6f0f4), 0.35, 12);
    // A jetty and a rowing boat.
    p.setBrush(rgb(0x4a3e40));
    QPolygonF jetty;
    jetty << QPointF(0, 1380) << QPointF(900, 1300) << QPointF(900, 1330) << QPointF(0, 1430);
    p.drawPolygon(jetty);
    // The posts follow the slope of the deck and get shorter towards its far end. At x 120 a post
    // starts at y 1369 and is 190 long; at x 880 it starts at 1301 and is 130 long.
    for (const double x : {120.0, 400.0, 680.0, 880.0}) {
        const double y = 1380 - x * 0.09;
        p.drawRect(QRectF(x - 10, y, 20, 200 - x * 0.08));
    }
    SceneParts::boat(c, QPointF(1100, 1400), 340, rgb(0x5a4448), false);
    p.setPen(QPen(rgb(0x3a3034), 4));
    p.drawLine(QPointF(900, 1310), QPointF(960, 1380));
    // There is no save and restore around this drawing, so the pen must be cleared by hand or
    // shapes drawn later with the same painter would be outlined.
    p.setPen(Qt::NoPen);
    c.reeds(2000, W, 1560, 70, 150, 340, rgb(0x4a4a5a));
    c.vignette(0.25, rgb(0x202038));
}

void SceneRecipes::morningPineMist(Canvas& c)
{
    const double W = c.w(), H = c.h();
    c.linear(QRectF(0, 0, W, H), {{0, rgb(0xa8c0d8)}, {0.45, rgb(0xe8e0d0)}, {1.0, rgb(0xf4e4c8)}});
    c.sun(QPointF(700, 420), 70, rgb(0xfffaf0), rgb(0xffe0b0), 1.0);
    // Six ridges go from pale to dark, each 160 pixels lower. The exponent 0.8 darkens the early
    // ones sooner: t = 0.2 becomes about 0.28.
    for (int layer = 0; layer < 6; ++layer) {
        const double t = layer / 5.0;
        const double baseY = 700 + layer * 160;
        const QColor col = mix(rgb(0xb8c4c8), rgb(0x1e3a34), std::pow(t, 0.8));
        const QPolygonF ridgeLine = c.smoothLine(-20, W + 20, baseY, 120 + 40 * t, 500 + 300 * t);
        // The step counts points of the line, not pixels, and grows from 22 to 48, so the larger
        // near trees stand further apart.
        for (qsizetype i = 0; i < ridgeLine.size(); i += int(22 + 26 * t)) {
            const QPointF pt = ridgeLine[i];
            // Trees grow from 90 to 170 at the back to 234 to 442 at the front. Their feet are 30
            // pixels below the ridge line, where the fill that follows hides them.
            c.pine(pt.x() + c.rng().range(-10, 10), pt.y() + 30, c.rng().range(90, 170) * (1 + 1.6 * t), col, QColor(), 0.4);
        }
        c.fillUnder(ridgeLine, col);
        // The front ridge gets no fog, so it remains the sharpest layer.
        if (layer < 5)
            c.fog(baseY + 40, 180, rgb(0xfaf2e4), 0.75 - t * 0.3, 18);
    }
    c.rays(QPointF(700, 420), 0.2, 1.6, 10, 1800, rgb(0xfff2d0), 0.35);
    c.vignette(0.2, rgb(0x203028));
}

void SceneRecipes::autumnVillage(Canvas& c)
{
    const double W = c.w();
    const double horizon = 960;
    c.linear(QRectF(0, 0, W, horizon + 100), {{0, rgb(0x6a9ad0)}, {0.6, rgb(0xc8d4d8)}, {1.0, rgb(0xf8dcb0)}});
    c.cloud(QPointF(700, 300), 520, 90, rgb(0xfff8f0), rgb(0xe8d0c0));
    c.cloud(QPointF(1900, 220), 400, 70, rgb(0xfff8f0), rgb(0xe8d0c0));
    const QPolygonF far = c.smoothLine(-20, W + 20, horizon, 180, 800);
    c.fillUnder(far, rgb(0xb89a70));
    // These trees stand before the haze and the middle hill, which push them into the distance.
    for (int i = 0; i < 20; ++i)
        c.tree(c.rng().range(0, W), horizon + c.rng().range(0, 40), c.rng().range(120, 200), rgb(0x5a3a2a), autumnFoliage(c));
    c.haze(horizon - 200, horizon + 60, rgb(0xf8e0c0), 0.0, 0.45);
    const QPolygonF mid = c.smoothLine(-20, W + 20, 1080, 50, 600);
    c.fillUnderGradient(mid, rgb(0xc8b060), rgb(0x9a8a48), 1030, 1300);
    SceneParts::houseRow(c, 1120, -40, W + 40, 0.8, {rgb(0xe8d8b8), rgb(0xd8b088), rgb(0xc89a70), rgb(0xe0c8a0)},
                         {rgb(0x8a3a2a), rgb(0x6a3a30), rgb(0x5a4a48)}, QColor(), 0.3, 0.6);
    // The church shares the ground line of 1120 with the houses and is drawn after them, so it
    // stands in front of the row.
    SceneParts::church(c, 1500, 1120, 0.75, rgb(0xe8dcc4), rgb(0x5a4a48), QColor());
    const QPolygonF near = c.smoothLine(-20, W + 20, 1220, 40, 600);
    c.fillUnderGradient(near, rgb(0xb8a050), rgb(0x7a6a34), 1180, c.h());
    SceneParts::path(c, QPointF(1100, 1650), 520, QPointF(1240, 1150), 80, rgb(0xc8b090), 120);
    c.tree(260, 1500, 900, rgb(0x4a3228), {rgb(0x8a2a18), rgb(0xc8481e), rgb(0xf08a30)}, 0.9);
    c.tree(2300, 1480, 820, rgb(0x4a3228), {rgb(0x9a5a14), rgb(0xd8902a), rgb(0xf8c850)}, 0.9);
    SceneParts::fence(c, 500, 1000, 1400, 70, rgb(0x6a4a30), QColor());
    // Leaves come after the trees and fence so that they can lie across the trunks and posts as
    // well as the ground.
    scatterLeaves(c, QRectF(0, 1300, W, 300), 160, 10, 26, kAutumn);
    c.glow(QPointF(300, 300), 1500, rgb(0xffd090), 0.15);
    c.vignette(0.25, rgb(0x302010));
}

void SceneRecipes::fallingMapleLeaves(Canvas& c)
{
    const double W = c.w(), H = c.h();
    c.linear(QRectF(0, 0, W, H), {{0, rgb(0xf0c890)}, {0.5, rgb(0xf4d8b0)}, {1.0, rgb(0xc89060)}});
    c.glow(QPointF(1300, 700), 1200, rgb(0xfff0c8), 0.4);
    // Pale colours and the haze that follows turn these trees into a backdrop, so the two strongly
    // coloured maples in front stand out.
    for (int i = 0; i < 14; ++i)
        c.tree(c.rng().range(-100, W + 100), 1050, c.rng().range(260, 420), rgb(0x8a6a50),
               {rgb(0xe0a870), rgb(0xf0c080), rgb(0xf8d8a0)});
    c.haze(600, 1100, rgb(0xf8e0c0), 0.2, 0.5);
    const QPolygonF ground = c.smoothLine(-20, W + 20, 1100, 30, 600);
    c.fillUnderGradient(ground, rgb(0xd89050), rgb(0x9a5a2a), 1080, H);
    SceneParts::path(c, QPointF(1280, 1640), 900, QPointF(1280, 1100), 120, rgb(0xd8b890), 0);
    // Two great maples framing the path.
    c.tree(380, 1500, 1500, rgb(0x3a2418), {rgb(0x7a1a10), rgb(0xb82a18), rgb(0xe0502a), rgb(0xf08a40)}, 0.95, 0.9);
    c.tree(2200, 1520, 1450, rgb(0x3a2418), {rgb(0x8a2a12), rgb(0xc8401e), rgb(0xe8702a), rgb(0xf8a848)}, 0.95, 0.9);
    // A bench under the right-hand tree.
    QPainter& p = c.p();
    p.setBrush(rgb(0x4a3020));
    p.drawRect(QRectF(1700, 1330, 360, 22));
    p.drawRect(QRectF(1700, 1260, 360, 18));
    p.drawRect(QRectF(1700, 1290, 360, 18));
    p.setBrush(rgb(0x1a1a1a));
    // Both legs are 20 pixels in from the ends of the boards, and are drawn last to pass in front
    // of them.
    p.drawRect(QRectF(1720, 1250, 14, 160));
    p.drawRect(QRectF(2026, 1250, 14, 160));
    // The first call covers the ground densely. The second puts 50 leaves between y 300 and 1200,
    // over crowns and trunks, and these read as leaves still falling.
    scatterLeaves(c, QRectF(0, 1150, W, 450), 420, 12, 34, kAutumn);
    scatterLeaves(c, QRectF(0, 300, W, 900), 50, 18, 34, kAutumn);
    c.vignette(0.3, rgb(0x301808));
}

void SceneRecipes::mapleLake(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double water = 980;
    c.linear(QRectF(0, 0, W, water), {{0, rgb(0x5a8ad0)}, {0.65, rgb(0xb8d0e4)}, {1.0, rgb(0xf0e4d0)}});
    c.cloud(QPointF(1700, 280), 520, 90, rgb(0xffffff), rgb(0xdce4f0));
    const QPolygonF hills = c.ridge(-20, W + 20, 880, 300, 700, 3, 0.3);
    c.mountains(hills, rgb(0x8a8aa8), alpha(rgb(0x6a6a8a), 0.45), QColor(), 0);
    c.haze(600, 900, rgb(0xe8e4e0), 0.0, 0.5);
    // The trees stand within 10 pixels of the waterline and must be in place before the water is
    // painted just below it.
    for (int i = 0; i < 46; ++i)
        c.tree(c.rng().range(-60, W + 60), water + c.rng().range(-10, 10), c.rng().range(180, 320), rgb(0x4a3228),
               autumnFoliage(c));
    c.pineRow(water, -40, W + 40, 320, 120, 220, rgb(0x2a4a3a), QColor(), 6);
    c.reflect(water + 4, H, rgb(0x2a4a6a), 0.12, 0.5, 6);
    c.shimmer(QRectF(0, water + 10, W, 500), rgb(0xffffff), 100, 0.3);
    SceneParts::boat(c, QPointF(1500, 1240), 320, rgb(0xb8402a), false);
    QPolygonF shore;
    for (double x = -10; x <= W + 10; x += 8)
        shore << QPointF(x, 1480 + 50 * std::sin(x / 260) + std::pow(std::abs(x - 1280) / 1280.0, 2) * -120);
    c.fillUnderGradient(shore, rgb(0xa08a48), rgb(0x6a5a30), 1340, H);
    scatterLeaves(c, QRectF(0, 1420, W, 180), 200, 12, 26, kAutumn);
    c.tree(120, 1560, 1100, rgb(0x3a2418), {rgb(0x8a2a18), rgb(0xc8481e), rgb(0xf08a30)}, 0.8);
    c.vignette(0.25, rgb(0x201818));
}

void SceneRecipes::autumnBandstand(Canvas& c)
{
    const double W = c.w(), H = c.h();
    c.linear(QRectF(0, 0, W, 1100), {{0, rgb(0x2a3060)}, {0.5, rgb(0x7a5a80)}, {0.85, rgb(0xe09070)}, {1.0, rgb(0xf8c088)}});
    c.stars(QRectF(0, 0, W, 300), 60, 0.4);
    for (int i = 0; i < 16; ++i)
        c.tree(c.rng().range(-100, W + 100), 1060, c.rng().range(300, 480), rgb(0x3a2418),
               {rgb(0x6a2a28), rgb(0x9a4a2a), rgb(0xc8783a)});
    c.haze(700, 1100, rgb(0xe8a080), 0.0, 0.4);
    const QPolygonF lawn = c.smoothLine(-20, W + 20, 1080, 20, 600);
    c.fillUnderGradient(lawn, rgb(0x8a7a48), rgb(0x4a4028), 1060, H);
    SceneParts::path(c, QPointF(1280, 1640), 700, QPointF(1280, 1180), 220, rgb(0xc8a888), 0);
    // The glow comes before the bandstand, so it lights the air behind without washing out the
    // building. It shares x 1280 with the path and the bandstand, so all three have to move
    // together.
    c.glow(QPointF(1280, 950), 900, rgb(0xffb060), 0.25);
    bandstand(c, 1280, 1200, 1.0);
    c.tree(250, 1560, 1200, rgb(0x2a1810), {rgb(0x7a1a10), rgb(0xb83a1a), rgb(0xe8702a), rgb(0xf8a848)}, 0.85);
    c.tree(2330, 1560, 1150, rgb(0x2a1810), {rgb(0x8a4a12), rgb(0xc8781e), rgb(0xf0a030), rgb(0xf8c858)}, 0.85);
    // The lamps stand 520 pixels to either side of the centre line at x 1280.
    c.lamp(760, 1420, 420, rgb(0x1a1614));
    c.lamp(1800, 1420, 420, rgb(0x1a1614));
    scatterLeaves(c, QRectF(0, 1250, W, 350), 260, 12, 30, kAutumn);
    c.vignette(0.4, rgb(0x100818));
}
