// The snow scenes: winter evenings and nights, blue hours, warm windows.
#include "SceneParts.h"
#include "SceneRecipes.h"

#include <QLinearGradient>

#include <cmath>

namespace {

// A snow bank whose top follows y(x) from x0 to x1, filled down to the bottom.
void bank(Canvas& c, double x0, double x1, const std::function<double(double)>& top, const QColor& light,
          const QColor& shade)
{
    // The outline is sampled every 8 pixels, so its last point can stop short of x1: from -10 to
    // 700 it ends at 694. Callers that need the bank to reach the canvas edge pass an x1 beyond
    // it.
    QPolygonF line;
    for (double x = x0; x <= x1; x += 8) {
        const double y = top(x);
        // std::pow gives NaN for a negative base with a fractional exponent, which a caller's
        // curve can produce outside its intended span. Such points are left out so that they do
        // not spoil the polygon.
        if (std::isfinite(y))
            line << QPointF(x, y);
    }
    // y grows downwards, so the smallest y is the crest. The gradient starts there and ends at the
    // canvas bottom, which puts the light colour on the highest snow however the curve is shaped.
    // If no point survives, minY stays at 1e9 and goes on with an empty line.
    double minY = 1e9;
    for (const QPointF& pt : line)
        minY = std::min(minY, pt.y());
    c.fillUnderGradient(line, light, shade, minY, c.h());
}

// Paints a night view for a window pane, to be followed by the frame. Stars stay in the upper
// half, and the village is optional. The intersected clip keeps to any clip the caller has set,
// and the restore at the end removes the pane's clip again.
void outsideNight(Canvas& c, const QRectF& glass, const QColor& top, const QColor& bottom, bool village)
{
    QPainter& p = c.p();
    p.save();
    p.setClipRect(glass, Qt::IntersectClip);
    c.linear(glass, {{0, top}, {1, bottom}});
    c.stars(QRectF(glass.left(), glass.top(), glass.width(), glass.height() * 0.5), 30, 0.7);
    // The snowy hill is computed first but filled after the pines and houses. Both stand lower
    // than its nominal line, so the snow covers their feet and they seem to rise from behind it.
    const QPolygonF hill = c.smoothLine(glass.left() - 10, glass.right() + 10, glass.bottom() - glass.height() * 0.22,
                                        glass.height() * 0.12, glass.width() * 0.6);
    c.pineRow(glass.bottom() - glass.height() * 0.2, glass.left() - 20, glass.right() + 20, 40, 60, 150,
              darker(bottom, 0.55), lighter(bottom, 0.55), 10);
    if (village)
        SceneParts::houseRow(c, glass.bottom() - glass.height() * 0.12, glass.left() + 10, glass.right(), 0.45,
                             {rgb(0x5a4a5a), rgb(0x4a5a6a)}, {rgb(0x2a2a3a)}, rgb(0xdfe6f4), 0.9, 0.8);
    c.fillUnderGradient(hill, rgb(0xdde5f4), rgb(0x9fb0d4), glass.bottom() - glass.height() * 0.3, glass.bottom());
    // Flakes follow the pane's area: 540 by 580 gives 125 of them and 430 by 560 gives 96, so
    // differently sized windows show equally dense snow.
    c.snowfall(glass, int(glass.width() * glass.height() / 2500), 1.5, 4.5, 0.8);
    p.restore();
}

// Draws a single curtain hanging at the left of a window, with a straight left edge and a gathered
// right one. The right-hand curtain is made by calling this under a mirrored transform.
void curtain(Canvas& c, const QRectF& r, const QColor& cloth)
{
    QPainter& p = c.p();
    p.save();
    QPainterPath drape;
    drape.moveTo(r.topLeft());
    drape.lineTo(r.topRight());
    // The right edge bows inwards and ends 10% short of the full width. At half height the curve
    // has pulled in to 72.5% of the width, about 123 pixels of a 170-wide curtain.
    drape.quadTo(r.right() - r.width() * 0.5, r.center().y(), r.right() - r.width() * 0.1, r.bottom());
    drape.lineTo(r.left(), r.bottom());
    drape.closeSubpath();
    p.setBrush(cloth);
    p.drawPath(drape);
    // The folds are plain upright strips, so without this clip they would show in the space beside
    // the curved edge. setClipPath replaces the clip in force, and the restore brings the former
    // one back.
    p.setClipPath(drape);
    for (int i = 0; i < 5; ++i) {
        const double x = r.left() + r.width() * (0.12 + i * 0.2);
        // The two gradient points differ only in x, so the shade runs across the strip. It is
        // clear at both sides and darkest in the middle, which rounds each fold without a hard
        // edge.
        QLinearGradient g(QPointF(x - 18, 0), QPointF(x + 18, 0));
        g.setColorAt(0, alpha(darker(cloth, 0.5), 0));
        g.setColorAt(0.5, alpha(darker(cloth, 0.5), 0.55));
        g.setColorAt(1, alpha(darker(cloth, 0.5), 0));
        p.fillRect(QRectF(x - 18, r.top(), 36, r.height()), g);
    }
    p.restore();
}

// All measures are fractions of size, taken from the hook at the top centre. At size 150 the leg
// is 66 wide, the foot points left and the sole lies 150 below the hook. The pale cuff is drawn
// last, wider than the leg, so it hides the straight top edge.
void stocking(Canvas& c, QPointF hook, double size, const QColor& body)
{
    QPainter& p = c.p();
    p.save();
    QPainterPath s;
    s.moveTo(hook.x() - size * 0.22, hook.y());
    s.lineTo(hook.x() + size * 0.22, hook.y());
    s.lineTo(hook.x() + size * 0.22, hook.y() + size * 0.7);
    s.quadTo(hook.x() + size * 0.25, hook.y() + size, hook.x() - size * 0.1, hook.y() + size);
    s.lineTo(hook.x() - size * 0.42, hook.y() + size);
    s.quadTo(hook.x() - size * 0.55, hook.y() + size * 0.82, hook.x() - size * 0.22, hook.y() + size * 0.72);
    s.closeSubpath();
    p.setBrush(body);
    p.drawPath(s);
    p.setBrush(rgb(0xf2ede4));
    p.drawRoundedRect(QRectF(hook.x() - size * 0.27, hook.y() - size * 0.04, size * 0.54, size * 0.2), size * 0.06, size * 0.06);
    p.restore();
}

// Builds the ring from overlapping leaves, then sets berries and a bow on top. At r = 110 the leaf
// centres are about 11.5 pixels apart and each leaf has a radius of 24, so the ring closes. The
// random shift of up to 6 pixels does not scale with r, so a small wreath looks rougher.
void wreath(Canvas& c, QPointF centre, double r)
{
    QPainter& p = c.p();
    p.save();
    for (int i = 0; i < 60; ++i) {
        const double a = i * 6.283185 / 60;
        const QPointF pt = centre + QPointF(std::cos(a) * r, std::sin(a) * r);
        p.setBrush(mix(rgb(0x1b4a2a), rgb(0x3f7a48), c.rng().unit()));
        p.drawEllipse(pt + QPointF(c.rng().range(-6, 6), c.rng().range(-6, 6)), r * 0.22, r * 0.22);
    }
    for (int i = 0; i < 9; ++i) {
        // Nine berries sit 40 degrees apart. The 0.3 radian offset turns the whole set so that
        // none lies exactly at the right-hand side.
        const double a = i * 6.283185 / 9 + 0.3;
        p.setBrush(rgb(0xc0282a));
        p.drawEllipse(centre + QPointF(std::cos(a) * r, std::sin(a) * r), r * 0.07, r * 0.07);
    }
    p.setBrush(rgb(0xb3202a));
    p.drawEllipse(QRectF(centre.x() - r * 0.4, centre.y() + r * 0.7, r * 0.4, r * 0.3));
    p.drawEllipse(QRectF(centre.x(), centre.y() + r * 0.7, r * 0.4, r * 0.3));
    p.restore();
}

} // namespace

// Layers the view from the sky forward to three large pines, with no clipping: each nearer layer
// simply covers the lower edge of the one behind. The cabin comes after its path and the glow on
// the snow, so both seem to reach out from under it.
void SceneRecipes::winterCabin(Canvas& c)
{
    const double W = c.w();
    const double horizon = 1010;
    // The sky runs 120 pixels below the horizon, so no unpainted strip can show where the uneven
    // ridge and hill lines dip.
    c.linear(QRectF(0, 0, W, horizon + 120),
             {{0, rgb(0x0b1633)}, {0.45, rgb(0x24386a)}, {0.8, rgb(0x6272a8)}, {1.0, rgb(0xd9a8a0)}});
    c.stars(QRectF(0, 0, W, 640), 260, 0.75);
    c.moon(QPointF(1930, 290), 44, rgb(0xf6f0dc), 1.0);
    c.softClouds(QRectF(0, 420, W, 220), 7, rgb(0x8d9ccc), 0.35);
    const QPolygonF far = c.ridge(-20, W + 20, horizon - 10, 430, 650, 4, 0.65);
    c.mountains(far, rgb(0x5a6a9c), alpha(rgb(0x34427a), 0.55), rgb(0xc9d3ee), 110);
    c.haze(horizon - 260, horizon + 30, rgb(0x9aa6cf), 0.0, 0.55);
    c.pineRow(horizon + 70, -40, W + 40, 30, 60, 130, rgb(0x33446c), rgb(0xb4c2e2), 20);
    const QPolygonF mid = c.smoothLine(-20, W + 20, horizon + 60, 80, 700);
    c.fillUnderGradient(mid, rgb(0xc9d3ec), rgb(0x9fafd6), horizon - 20, horizon + 200);
    c.haze(horizon, horizon + 160, rgb(0xa6b2d8), 0.25, 0.0);
    // The nearer pines come in two rows that leave x = 900 to 1720 open. The cabin's body, from
    // 1080 to 1510, stands in that clearing.
    c.pineRow(1210, -60, 900, 75, 200, 360, rgb(0x1f2c4c), rgb(0xdfe8f8), 20);
    c.pineRow(1210, 1720, W + 60, 75, 200, 360, rgb(0x1f2c4c), rgb(0xdfe8f8), 20);
    c.snowGround(1190, rgb(0xd9e2f4), rgb(0x7486b8), 40);
    // The path's far end at (1295, 1262) matches the middle of the cabin's front and lies just
    // above its foot at 1265. Move the two together, or the path misses the house.
    SceneParts::path(c, QPointF(1180, 1620), 460, QPointF(1295, 1262), 70, rgb(0xaebbdc), -80);
    c.ovalGlow(QRectF(980, 1210, 640, 150), rgb(0xffb060), 0.35);
    House cabin;
    cabin.body = QRectF(1080, 1010, 430, 255);
    cabin.roof = 175;
    cabin.overhang = 30;
    cabin.wall = rgb(0x6b4330);
    cabin.roofColor = rgb(0x3b2a24);
    cabin.snow = rgb(0xf4f7fd);
    cabin.logs = true;
    cabin.trim = rgb(0x2a1a12);
    c.house(cabin);
    // The smoke starts at 830, just above the top of the roof, which is 1010 - 175 = 835. It is
    // drawn after the house, so the roof does not cover it.
    c.smoke(QPointF(1400, 830), 460, rgb(0xc9d2ea), 0.5);
    SceneParts::fence(c, 1560, 1940, 1300, 64, rgb(0x4a3426), rgb(0xf4f7fd));
    c.pine(210, 1650, 1000, rgb(0x16223d), rgb(0xe6eefb), 0.46);
    c.pine(470, 1670, 700, rgb(0x1a2846), rgb(0xe6eefb), 0.44);
    c.pine(2340, 1660, 1060, rgb(0x16223d), rgb(0xe6eefb), 0.46);
    c.vignette(0.45, rgb(0x050a18));
}

// The order splits the picture at the waterline. Sky, aurora, peaks and the far pines come before
// the reflection and are mirrored; banks, rocks and near pines come after it and lie over the
// water.
void SceneRecipes::auroraLake(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 930;
    c.linear(QRectF(0, 0, W, horizon),
             {{0, rgb(0x020611)}, {0.5, rgb(0x071a2e)}, {0.85, rgb(0x0f3342)}, {1.0, rgb(0x1d4a52)}});
    c.stars(QRectF(0, 0, W, 860), 520, 0.9);
    c.aurora(600, 540, rgb(0x3dffa6), rgb(0x8a5cff), 0.9);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 330, 520, 4, 0.7);
    c.mountains(far, rgb(0x0e2431), alpha(rgb(0x061520), 0.6), rgb(0x44627a), 70);
    c.haze(horizon - 160, horizon, rgb(0x1d4a52), 0.0, 0.35);
    c.pineRow(horizon + 8, -40, W + 40, 22, 40, 110, rgb(0x06111a), QColor(), 6);
    c.reflect(horizon + 6, H, rgb(0x03101a), 0.15, 0.75, 5);
    c.shimmer(QRectF(0, horizon + 20, W, 520), rgb(0x7dffc8), 110, 0.16);
    // The absolute value is needed because the bank starts at x = -10, where a negative base with
    // the exponent 2.2 would give NaN. The bank drops from 1330 near the left edge to about 1655
    // at x = 1350, and the sine adds small drifts.
    bank(c, -10, 1350, [](double x) { return 1330 + std::pow(std::abs(x) / 1350.0, 2.2) * 330 + 25 * std::sin(x / 140); },
         rgb(0x9fb6cc), rgb(0x4d6580));
    // The curve starts exactly at x0 = 1900, so the base of the power is never negative. It climbs
    // from 1560 to 1410 at x = 2560.
    bank(c, 1900, W + 10, [](double x) { return 1560 - std::pow((x - 1900) / 660.0, 1.5) * 150; }, rgb(0x8ea6bd),
         rgb(0x4d6580));
    SceneParts::rock(c, QPointF(1260, 1450), 120, 60, rgb(0x1b2a36), rgb(0x8ea6bd));
    SceneParts::rock(c, QPointF(1440, 1500), 80, 36, rgb(0x16242e), rgb(0x7f97ae));
    c.pine(160, 1430, 820, rgb(0x04101a), rgb(0x6f8aa3), 0.44);
    c.pine(390, 1400, 560, rgb(0x051219), rgb(0x6f8aa3), 0.42);
    c.pine(580, 1430, 380, rgb(0x061420), rgb(0x6f8aa3), 0.42);
    c.pine(2390, 1520, 640, rgb(0x04101a), rgb(0x6f8aa3), 0.44);
    c.pine(2180, 1560, 420, rgb(0x051219), rgb(0x6f8aa3), 0.42);
    c.vignette(0.5, rgb(0x00040a));
}

// Depth comes from scale and order: houses at 0.55 with the church between them, then middle
// ground, then houses at full scale, then the foreground snow. The large rows leave the centre
// open so the church stays in view.
void SceneRecipes::winterVillage(Canvas& c)
{
    const double W = c.w();
    const double horizon = 980;
    c.linear(QRectF(0, 0, W, horizon + 100),
             {{0, rgb(0x1a2452)}, {0.5, rgb(0x3f4d8a)}, {0.82, rgb(0x9a8fb8)}, {1.0, rgb(0xf0b89a)}});
    c.stars(QRectF(0, 0, W, 480), 120, 0.5);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 260, 800, 3, 0.2);
    c.mountains(far, rgb(0x7281b0), alpha(rgb(0x4a5688), 0.5), rgb(0xd8def2), 140);
    c.haze(horizon - 200, horizon + 20, rgb(0xb8a8c8), 0.0, 0.5);
    c.pineRow(horizon + 25, -40, W + 40, 26, 40, 90, rgb(0x3c4a78), rgb(0xb6c2e0), 8);
    const QPolygonF hill = c.smoothLine(-20, W + 20, horizon + 40, 50, 600);
    c.fillUnderGradient(hill, rgb(0xe4eaf7), rgb(0xc4cfea), horizon - 10, horizon + 160);
    // The two small rows stop at 1150 and start again at 1560, which leaves a gap for the church
    // at 1340.
    SceneParts::houseRow(c, 1110, -40, 1150, 0.55, {rgb(0x8a6a5a), rgb(0x6a7a8a), rgb(0x9a8060), rgb(0x7a5a6a)},
                         {rgb(0x4a3a44), rgb(0x3a4050), rgb(0x5a3a2a)}, rgb(0xeef2fb), 0.85, 0.75);
    SceneParts::houseRow(c, 1110, 1560, W + 40, 0.55, {rgb(0x8a6a5a), rgb(0x6a7a8a), rgb(0x9a8060), rgb(0x7a5a6a)},
                         {rgb(0x4a3a44), rgb(0x3a4050), rgb(0x5a3a2a)}, rgb(0xeef2fb), 0.85, 0.75);
    SceneParts::church(c, 1340, 1112, 0.85, rgb(0xb9a58e), rgb(0x46405a), rgb(0xeef2fb));
    const QPolygonF midGround = c.smoothLine(-20, W + 20, 1125, 20, 500);
    c.fillUnderGradient(midGround, rgb(0xe8eef9), rgb(0xc9d4ec), 1100, 1400);
    SceneParts::path(c, QPointF(1280, 1640), 980, QPointF(1300, 1125), 200, rgb(0xc8d2ea), 60);
    SceneParts::houseRow(c, 1310, -80, 880, 1.0, {rgb(0xb0704a), rgb(0x6f8fa6), rgb(0xc9a26a), rgb(0x8a5a6a)},
                         {rgb(0x3a2e2e), rgb(0x2e3a4a), rgb(0x5a2e22)}, rgb(0xf2f5fc), 0.9, 1.0);
    SceneParts::houseRow(c, 1310, 1740, W + 80, 1.0, {rgb(0xb0704a), rgb(0x6f8fa6), rgb(0xc9a26a), rgb(0x8a5a6a)},
                         {rgb(0x3a2e2e), rgb(0x2e3a4a), rgb(0x5a2e22)}, rgb(0xf2f5fc), 0.9, 1.0);
    // This band starts at 1300, ten pixels above the near houses' base line, so it buries their
    // feet. It also covers the lower part of the first path, which is why a second path is drawn
    // from the foreground up to its top edge.
    c.linear(QRectF(0, 1300, W, 300), {{0, rgb(0xd6def0)}, {1, rgb(0xa3b2d8)}});
    SceneParts::path(c, QPointF(1280, 1640), 1100, QPointF(1290, 1300), 560, rgb(0xbfc9e4), 40);
    c.lamp(1010, 1400, 330, rgb(0x1c2230));
    c.lamp(1570, 1400, 330, rgb(0x1c2230));
    // The farther pair is 170 high at y = 1240 against 330 at 1400, and stands closer to the
    // middle, so the four lamps line the path in perspective.
    c.lamp(1150, 1240, 170, rgb(0x1c2230), 0.8);
    c.lamp(1440, 1240, 170, rgb(0x1c2230), 0.8);
    c.bareTree(110, 1620, 820, rgb(0x2a2230), rgb(0xeef2fb));
    c.pine(2420, 1640, 820, rgb(0x1a2846), rgb(0xe6eefb), 0.46);
    c.vignette(0.4, rgb(0x080a20));
}

// Builds the wood in five layers that grow darker, larger and wider apart towards the viewer, then
// sets pairs of lanterns on a matching curve. The clearing and the lanterns share the centre line
// cx, so shifting one means shifting the other.
void SceneRecipes::lanternForest(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double cx = 1280;
    c.linear(QRectF(0, 0, W, 1050), {{0, rgb(0x050b1c)}, {0.6, rgb(0x10234a)}, {1.0, rgb(0x2a4a78)}});
    c.stars(QRectF(0, 0, W, 700), 300, 0.7);
    c.glow(QPointF(cx, 960), 700, rgb(0x6d8cc8), 0.25);
    const QPolygonF floor = c.smoothLine(-20, W + 20, 1000, 20, 600);
    c.fillUnder(floor, rgb(0x8fa4cc));
    for (int layer = 0; layer < 5; ++layer) {
        // t runs from 0 for the farthest layer to 1 for the nearest and drives the colours.
        // Distance and size use the layer number directly: the last layer has its base at 1300, a
        // gap of 640 on each side and trees of 570 to 1140.
        const double t = layer / 4.0;
        const double baseY = 1000 + layer * 75;
        const double gap = 40 + layer * 150;
        const QColor body = mix(rgb(0x3a5488), rgb(0x0a1426), t);
        const QColor snow = mix(rgb(0x7f95c0), rgb(0xc4d0ea), t);
        const double scale = 1.0 + layer * 0.7;
        c.pineRow(baseY, -80, cx - gap, 45 * scale, 150 * scale, 300 * scale, body, snow, 10);
        c.pineRow(baseY, cx + gap, W + 80, 45 * scale, 150 * scale, 300 * scale, body, snow, 10);
        // Fog follows the three far layers only, so it softens distance while the two near layers
        // keep a clear outline.
        if (layer < 3)
            c.fog(baseY - 20, 90, rgb(0x8ca2cc), 0.35, 14);
        // Each layer's ground is painted after its own trees and down to the bottom of the canvas,
        // so it hides their feet and everything farther back below that line.
        const QPolygonF ground = c.smoothLine(-20, W + 20, baseY + 8, 10, 500);
        c.fillUnderGradient(ground, mix(rgb(0x7f93c0), rgb(0xb4c3e4), t), mix(rgb(0x6c80b0), rgb(0x7d90c0), t),
                            baseY, H);
        if (layer == 2)
            SceneParts::path(c, QPointF(cx, H + 40), 780, QPointF(cx + 10, 1000), 30, rgb(0xa9b8dc), 140);
    }
    // Lanterns on posts along the path, near ones larger.
    for (int k = 0; k < 6; ++k) {
        // The power 1.7 bunches the far pairs and spreads the near ones. The first pair has y =
        // 1040 and size 14, the third about 1149 and 27, the last 1560 and 74. Counting from far
        // to near lets nearer lanterns cover farther ones.
        const double t = k / 5.0;
        const double y = 1040 + std::pow(t, 1.7) * 520;
        const double halfWidth = 20 + std::pow(t, 1.7) * 420;
        const double size = 14 + std::pow(t, 1.7) * 60;
        // The sideways bend is zero at both ends and greatest, 70 pixels, halfway along. Keep it
        // in step with the bend of 140 given to the path.
        const double bendX = 140 * std::sin((1.0 - t) * 3.14159) * 0.5;
        for (const int side : {-1, 1}) {
            const double x = cx + bendX + side * (halfWidth + size * 1.4);
            // The light pool is painted before the post, so the post stands dark in front of it.
            // The post rises 3.2 sizes from the snow and the lantern is placed at 3.6, both
            // measured from the same y.
            c.ovalGlow(QRectF(x - size * 6, y - size * 0.6, size * 12, size * 1.8), rgb(0xffb050), 0.45);
            c.p().save();
            c.p().setBrush(rgb(0x1a1a22));
            c.p().drawRect(QRectF(x - size * 0.08, y - size * 3.2, size * 0.16, size * 3.2));
            c.p().restore();
            c.lantern(QPointF(x, y - size * 3.6), size, rgb(0x1a1a22));
        }
    }
    c.vignette(0.5, rgb(0x02050e));
}

// Everything above y = 1215 that should show in the river has to be finished before the reflect
// call. The near bank, rocks and bare trees follow it and so stay out of the water's image.
void SceneRecipes::snowyStoneBridge(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 900;
    c.linear(QRectF(0, 0, W, horizon + 100), {{0, rgb(0x8ea6cf)}, {0.6, rgb(0xc6d2e6)}, {1.0, rgb(0xeedfe0)}});
    c.glow(QPointF(700, 560), 700, rgb(0xfff0d8), 0.3);
    c.softClouds(QRectF(0, 150, W, 400), 9, rgb(0xf4f6fb), 0.5);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 260, 700, 4, 0.4);
    c.mountains(far, rgb(0xaab8d6), alpha(rgb(0x8494bc), 0.5), rgb(0xe8eef8), 120);
    c.haze(horizon - 200, horizon + 20, rgb(0xe0e4ef), 0.0, 0.6);
    c.pineRow(horizon + 40, -40, W + 40, 28, 60, 130, rgb(0x7d8fb4), rgb(0xdfe6f3), 14);
    const QPolygonF hill = c.smoothLine(-20, W + 20, horizon + 70, 60, 600);
    c.fillUnderGradient(hill, rgb(0xeef2f9), rgb(0xd2dbec), horizon, 1200);
    c.pineRow(1130, -40, 700, 60, 160, 300, rgb(0x4d6088), rgb(0xeef2f9), 14);
    c.pineRow(1130, 1860, W + 40, 60, 160, 300, rgb(0x4d6088), rgb(0xeef2f9), 14);
    const QPolygonF farBank = c.smoothLine(-20, W + 20, 1190, 14, 400);
    c.fillUnderGradient(farBank, rgb(0xf2f5fb), rgb(0xd8e0ef), 1170, 1220);
    SceneParts::stoneBridge(c, 620, 1940, 1000, 1215, rgb(0x8f8a8c), rgb(0xf5f7fc));
    // The hump ties the bridge's end to the snow. The sine makes both ends meet the waterline at
    // 1215, and the power lowers the side facing the bridge: halfway, the rise is 90 * 0.758,
    // about 68 pixels. The second bank is its mirror image about x = 1280.
    bank(c, 380, 820, [](double x) { return 1215 - 90 * std::sin((x - 380) / 440.0 * 3.14159) * std::pow(1.0 - (x - 380) / 440.0, 0.4); },
         rgb(0xf2f5fb), rgb(0xd0d9ec));
    bank(c, 1740, 2180, [](double x) { return 1215 - 90 * std::sin((x - 1740) / 440.0 * 3.14159) * std::pow((x - 1740) / 440.0, 0.4); },
         rgb(0xf2f5fb), rgb(0xd0d9ec));
    c.reflect(1215, H, rgb(0x37506e), 0.2, 0.55, 4);
    c.shimmer(QRectF(0, 1230, W, 260), rgb(0xffffff), 70, 0.25);
    // Two sine waves of different length keep the near bank from looking regular. Together they
    // hold its edge between 1370 and 1510.
    bank(c, -10, W + 10, [](double x) { return 1440 + 40 * std::sin(x / 260) + 30 * std::sin(x / 97 + 1); },
         rgb(0xf4f7fc), rgb(0xb7c4de));
    SceneParts::rock(c, QPointF(300, 1470), 160, 70, rgb(0x5a6072), rgb(0xf4f7fc));
    SceneParts::rock(c, QPointF(2200, 1480), 200, 80, rgb(0x5a6072), rgb(0xf4f7fc));
    c.bareTree(180, 1560, 1000, rgb(0x3a3440), rgb(0xf4f7fc));
    c.bareTree(2420, 1560, 880, rgb(0x3a3440), rgb(0xf4f7fc));
    c.vignette(0.25, rgb(0x303850));
}

// Works from the back wall forward: window, tools and shelves, then the hanging lamp, then the
// bench and what stands on it. Things on the bench are placed by their bottom edge at its top, y =
// 1160, so a new bench height means moving them all.
void SceneRecipes::toyWorkshop(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    SceneParts::woodWall(c, QRectF(0, 0, W, 1180), rgb(0x6a4128), 110, true);
    p.fillRect(QRectF(0, 0, W, 70), rgb(0x2e1c10));
    p.fillRect(QRectF(0, 70, W, 12), rgb(0x1e120a));
    // Window with a snowy village outside.
    const QRectF glass(230, 250, 540, 580);
    outsideNight(c, glass, rgb(0x0c1a38), rgb(0x2c4a7a), true);
    SceneParts::windowFrame(c, glass, rgb(0x3a2414), 2, 3, false);
    // Tools on a board between the window and the shelves.
    p.fillRect(QRectF(900, 260, 300, 520), rgb(0x8a6a48));
    p.setBrush(rgb(0x2a2a30));
    p.drawRect(QRectF(960, 320, 14, 200));
    p.drawRect(QRectF(930, 310, 74, 36));
    p.setBrush(rgb(0x7a5230));
    p.drawRect(QRectF(1060, 320, 16, 220));
    p.setBrush(rgb(0xb8bcc4));
    QPolygonF saw;
    saw << QPointF(1090, 560) << QPointF(1160, 560) << QPointF(1160, 740) << QPointF(1090, 700);
    p.drawPolygon(saw);
    p.setBrush(rgb(0x7a5230));
    p.drawRect(QRectF(1080, 520, 90, 44));
    // Shelves with toys.
    const QList<QColor> toyColours{rgb(0xc8402c), rgb(0x2f6fa8), rgb(0xe0b040), rgb(0x3f8a50), rgb(0xe07a9a)};
    for (const double shelfY : {470.0, 780.0}) {
        p.setBrush(rgb(0x4a2c18));
        p.drawRect(QRectF(1300, shelfY, 1160, 26));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRect(QRectF(1300, shelfY + 26, 1160, 16));
        double x = 1340;
        int i = 0;
        // Each toy moves x on by its own width, which is also what ends the loop. The advances are
        // 210, 160, 250 and 270, so a shelf holds toys at 1340, 1550, 1710, 1960 and 2230, and the
        // last one ends at 2410, inside the shelf's 2460.
        while (x < 2380) {
            const QColor col = toyColours[(i + int(shelfY)) % toyColours.size()];
            switch (i % 4) {
            case 0: { // blocks
                for (int b = 0; b < 3; ++b) {
                    const QRectF blk(x + b * 62, shelfY - 58, 56, 56);
                    p.setBrush(toyColours[(i + b) % toyColours.size()]);
                    p.drawRect(blk);
                    p.setBrush(alpha(rgb(0xffffff), 0.5));
                    p.drawRect(blk.adjusted(14, 14, -14, -14));
                }
                p.setBrush(col);
                // The fourth block is shifted by half the 62-pixel spacing and raised by one
                // block, so it rests across the first two.
                p.drawRect(QRectF(x + 31, shelfY - 114, 56, 56));
                x += 210;
                break;
            }
            case 1: { // a teddy bear
                const QColor fur = rgb(0xa86a3a);
                p.setBrush(fur);
                // The body's lower end is exactly on the shelf: its centre is 60 above and its
                // radius is 60. The head overlaps it by 10 pixels, and the red band drawn last
                // hides that join.
                p.drawEllipse(QPointF(x + 60, shelfY - 60), 52, 60);
                p.drawEllipse(QPointF(x + 60, shelfY - 150), 42, 40);
                p.drawEllipse(QPointF(x + 28, shelfY - 182), 16, 16);
                p.drawEllipse(QPointF(x + 92, shelfY - 182), 16, 16);
                p.setBrush(rgb(0xd9a070));
                p.drawEllipse(QPointF(x + 60, shelfY - 140), 16, 12);
                p.drawEllipse(QPointF(x + 60, shelfY - 55), 30, 34);
                p.setBrush(rgb(0x2a1a10));
                p.drawEllipse(QPointF(x + 46, shelfY - 160), 5, 5);
                p.drawEllipse(QPointF(x + 74, shelfY - 160), 5, 5);
                p.setBrush(rgb(0xc8402c));
                p.drawRect(QRectF(x + 36, shelfY - 116, 48, 12));
                x += 160;
                break;
            }
            case 2: { // a little train
                p.setBrush(col);
                p.drawRect(QRectF(x, shelfY - 80, 120, 56));
                p.drawRect(QRectF(x + 120, shelfY - 120, 70, 96));
                p.setBrush(darker(col, 0.4));
                p.drawRect(QRectF(x + 20, shelfY - 130, 26, 50));
                p.drawRect(QRectF(x + 112, shelfY - 130, 86, 14));
                p.setBrush(rgb(0xffe2a0));
                p.drawRect(QRectF(x + 140, shelfY - 104, 32, 30));
                p.setBrush(rgb(0x2a2a30));
                // The wheels touch the shelf because their centre height equals their radius of
                // 22. Tyres and hubs use the same three offsets in separate loops, so change both
                // lists together.
                for (const double wx : {22.0, 70.0, 150.0})
                    p.drawEllipse(QPointF(x + wx, shelfY - 22), 22, 22);
                p.setBrush(rgb(0xd9b25a));
                for (const double wx : {22.0, 70.0, 150.0})
                    p.drawEllipse(QPointF(x + wx, shelfY - 22), 7, 7);
                x += 250;
                break;
            }
            default: { // a drum and a spinning top
                p.setBrush(col);
                p.drawRect(QRectF(x, shelfY - 90, 110, 90));
                p.setBrush(lighter(col, 0.3));
                p.drawEllipse(QRectF(x, shelfY - 104, 110, 28));
                p.setPen(QPen(rgb(0xf2d88a), 4));
                for (int z = 0; z < 5; ++z)
                    p.drawLine(QPointF(x + z * 22, shelfY - 84), QPointF(x + z * 22 + 11, shelfY - 8));
                // The lacing is the only stroked part of the shelf loop. Without resetting the
                // pen, the spinning top and the toys after it would get a pale outline.
                p.setPen(Qt::NoPen);
                QPolygonF top;
                top << QPointF(x + 150, shelfY - 90) << QPointF(x + 230, shelfY - 90) << QPointF(x + 190, shelfY - 4);
                p.setBrush(toyColours[(i + 2) % toyColours.size()]);
                p.drawPolygon(top);
                p.setBrush(rgb(0x4a2c18));
                p.drawRect(QRectF(x + 185, shelfY - 120, 10, 32));
                x += 270;
                break;
            }
            }
            ++i;
        }
    }
    // The two garlands share the point (1250, 110), so they read as one swag caught up in the
    // middle.
    SceneParts::garland(c, QPointF(-20, 110), QPointF(1250, 110), 90, true);
    SceneParts::garland(c, QPointF(1250, 110), QPointF(W + 20, 110), 90, true);
    // Lamp over the bench.
    p.setBrush(rgb(0x1a1410));
    p.drawRect(QRectF(1478, 82, 6, 250));
    // The wide glow goes on before the shade so that it does not wash out the green, while the
    // small bright one comes after it, 8 pixels below the rim, where the bulb's light would show.
    c.glow(QPointF(1480, 420), 1100, rgb(0xffa850), 0.3);
    QPolygonF shade;
    shade << QPointF(1420, 330) << QPointF(1540, 330) << QPointF(1610, 420) << QPointF(1350, 420);
    p.setBrush(rgb(0x2e4a3a));
    p.drawPolygon(shade);
    c.glow(QPointF(1480, 428), 120, rgb(0xfff0c0), 0.8);
    // The workbench.
    p.fillRect(QRectF(0, 1180, W, H - 1180), rgb(0x3a2414));
    p.fillRect(QRectF(0, 1160, W, 70), rgb(0x9a6a3a));
    p.fillRect(QRectF(0, 1160, W, 8), rgb(0xb8884a));
    p.fillRect(QRectF(0, 1230, W, 18), rgb(0x5a3820));
    // A rocking horse on the bench.
    const QColor horse = rgb(0xe8dcc8);
    QPainterPath rocker;
    rocker.moveTo(420, 1140);
    rocker.quadTo(700, 1200, 980, 1140);
    p.setPen(QPen(rgb(0x8a2a22), 22, Qt::SolidLine, Qt::RoundCap));
    // drawPath fills as well as strokes, so the brush has to be off or the area between the curve
    // and its chord would be filled. The curve sags to 1170 at its middle, which is where the
    // slanting legs come down.
    p.setBrush(Qt::NoBrush);
    p.drawPath(rocker);
    p.setPen(QPen(horse, 20, Qt::SolidLine, Qt::RoundCap));
    // The legs are thick strokes drawn before the body. They start at y = 960, inside the body's
    // 880 to 1000, so their round upper ends disappear behind it.
    p.drawLine(QPointF(560, 960), QPointF(520, 1150));
    p.drawLine(QPointF(600, 960), QPointF(620, 1160));
    p.drawLine(QPointF(800, 960), QPointF(780, 1165));
    p.drawLine(QPointF(840, 960), QPointF(880, 1155));
    p.setPen(Qt::NoPen);
    p.setBrush(horse);
    p.drawRoundedRect(QRectF(520, 880, 360, 120), 60, 60);
    QPainterPath neck;
    neck.moveTo(820, 920);
    neck.lineTo(880, 740);
    neck.quadTo(960, 720, 990, 800);
    neck.lineTo(930, 830);
    neck.lineTo(880, 960);
    neck.closeSubpath();
    p.drawPath(neck);
    p.setBrush(rgb(0x8a2a22));
    p.drawRoundedRect(QRectF(640, 870, 120, 40), 10, 10);
    p.setBrush(rgb(0x6a3a20));
    for (int m = 0; m < 6; ++m)
        p.drawEllipse(QPointF(860 + m * 6, 740 + m * 18), 18, 14);
    QPainterPath tail;
    tail.moveTo(525, 905);
    tail.quadTo(440, 920, 470, 1040);
    tail.quadTo(490, 960, 540, 940);
    tail.closeSubpath();
    p.drawPath(tail);
    p.setBrush(rgb(0x1a1410));
    p.drawEllipse(QPointF(930, 770), 7, 7);
    // Presents and paint pots.
    SceneParts::present(c, QRectF(1900, 1040, 150, 120), rgb(0xc8402c), rgb(0xf2d88a));
    SceneParts::present(c, QRectF(2070, 1080, 110, 80), rgb(0x2f6fa8), rgb(0xf2f2f2));
    // This present stands on the first one: its bottom, 950 + 90, equals the top of the box at
    // 1040.
    SceneParts::present(c, QRectF(1960, 950, 90, 90), rgb(0x3f8a50), rgb(0xe0b040));
    for (int k = 0; k < 3; ++k) {
        const double x = 1300 + k * 110;
        p.setBrush(rgb(0x9aa0a8));
        p.drawRect(QRectF(x, 1090, 80, 70));
        p.setBrush(toyColours[k]);
        p.drawEllipse(QRectF(x, 1080, 80, 22));
    }
    c.glow(QPointF(1480, 1100), 900, rgb(0xff9a40), 0.12);
    c.vignette(0.6, rgb(0x0a0502));
}

// The cabin's foot is at 1010 and the water starts at 1012, so the house meets its own reflection
// almost without a break. Far shore, cabin and smoke must therefore be painted before the reflect
// call, and the near banks after it.
void SceneRecipes::riversideCabin(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 880;
    c.linear(QRectF(0, 0, W, horizon + 60),
             {{0, rgb(0x1b2148)}, {0.5, rgb(0x4b4f8a)}, {0.82, rgb(0xb08aa8)}, {1.0, rgb(0xf2c1a0)}});
    c.stars(QRectF(0, 0, W, 460), 140, 0.55);
    c.moon(QPointF(2100, 330), 40, rgb(0xf8eede), 0.9);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 380, 620, 4, 0.55);
    c.mountains(far, rgb(0x6a6f9e), alpha(rgb(0x40457a), 0.5), rgb(0xe0d8ea), 100);
    c.haze(horizon - 220, horizon + 10, rgb(0xc8a8b8), 0.0, 0.5);
    c.pineRow(960, -40, W + 40, 30, 70, 160, rgb(0x2c3560), rgb(0xaab0d4), 16);
    const QPolygonF farBank = c.smoothLine(-20, W + 20, 995, 16, 500);
    c.fillUnderGradient(farBank, rgb(0xdfe2f2), rgb(0xc6cce6), 975, 1020);
    c.pine(420, 1005, 360, rgb(0x1f2648), rgb(0xd8dcef), 0.42);
    c.pine(1000, 1008, 300, rgb(0x1f2648), rgb(0xd8dcef), 0.42);
    c.pine(1090, 1010, 220, rgb(0x1f2648), rgb(0xd8dcef), 0.42);
    House cabin;
    cabin.body = QRectF(530, 815, 370, 195);
    cabin.roof = 150;
    cabin.overhang = 26;
    cabin.wall = rgb(0x6b4330);
    cabin.roofColor = rgb(0x3b2a24);
    cabin.snow = rgb(0xf2f2fa);
    cabin.logs = true;
    c.house(cabin);
    c.smoke(QPointF(798, 660), 380, rgb(0xd8c8dc), 0.45);
    c.reflect(1012, H, rgb(0x1d2550), 0.15, 0.65, 7);
    // The warm sparkle lies under the cabin and the pale one is centred on x = 2100 under the
    // moon, in the moon's own colour. Move them along with their light sources.
    c.shimmer(QRectF(520, 1030, 400, 260), rgb(0xffc070), 40, 0.35);
    c.shimmer(QRectF(1800, 1030, 600, 400), rgb(0xf8eede), 40, 0.25);
    bank(c, 1150, W + 10, [](double x) { return 1600 - std::pow((x - 1150) / 1410.0, 0.7) * 300 + 14 * std::sin(x / 90); },
         rgb(0xeceef8), rgb(0xa7aed2));
    // This bank also starts at x = -10, but squaring a negative number is well defined, so no
    // absolute value is needed here.
    bank(c, -10, 700, [](double x) { return 1480 + std::pow(x / 700.0, 2.0) * 140; }, rgb(0xe6e8f6), rgb(0xa7aed2));
    SceneParts::rock(c, QPointF(1500, 1500), 150, 60, rgb(0x3a3a58), rgb(0xeceef8));
    c.bareTree(2200, 1420, 900, rgb(0x2a2438), rgb(0xeceef8));
    c.pine(120, 1500, 700, rgb(0x141a36), rgb(0xdfe2f2), 0.44);
    c.vignette(0.45, rgb(0x0a0a20));
}

// Builds a row of random houses first and then a fixed, nearly symmetrical square in front,
// centred on x = 1280. Because the house widths vary, nothing in the square may depend on where a
// particular house ends.
void SceneRecipes::winterCitySquare(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double baseY = 1120;
    c.linear(QRectF(0, 0, W, baseY), {{0, rgb(0x0c1430)}, {0.6, rgb(0x23305e)}, {1.0, rgb(0x4a4f7e)}});
    c.stars(QRectF(0, 0, W, 400), 90, 0.5);
    // Townhouses around the square.
    const QList<QColor> walls{rgb(0x8a5a48), rgb(0x6a7288), rgb(0xa88a5a), rgb(0x5a6a5a), rgb(0x9a6a6a), rgb(0x7a6a8a)};
    double x = -40;
    int i = 0;
    while (x < W + 40) {
        const double bw = c.rng().range(220, 330);
        const double bh = c.rng().range(420, 640);
        const QColor wall = walls[i % walls.size()];
        const QRectF b(x, baseY - bh, bw, bh);
        p.setBrush(wall);
        p.drawRect(b);
        const bool gable = i % 2 == 0;
        if (gable) {
            QPolygonF g;
            g << QPointF(b.left(), b.top()) << QPointF(b.center().x(), b.top() - bw * 0.45) << QPointF(b.right(), b.top());
            p.setBrush(darker(wall, 0.1));
            p.drawPolygon(g);
            p.setBrush(rgb(0xeef2fb));
            QPolygonF cap;
            // The snow cap is a bent band: three points run over the gable outside the roof and
            // three return just inside it. At the peak it reaches from 10 above the roof to 8
            // below.
            cap << QPointF(b.left() - 6, b.top() + 4) << QPointF(b.center().x(), b.top() - bw * 0.45 - 10)
                << QPointF(b.right() + 6, b.top() + 4) << QPointF(b.right() - 10, b.top() + 8)
                << QPointF(b.center().x(), b.top() - bw * 0.45 + 8) << QPointF(b.left() + 10, b.top() + 8);
            p.drawPolygon(cap);
        } else {
            p.setBrush(darker(wall, 0.25));
            p.drawRect(QRectF(b.left() - 8, b.top() - 16, bw + 16, 22));
            p.setBrush(rgb(0xeef2fb));
            p.drawRoundedRect(QRectF(b.left() - 10, b.top() - 26, bw + 20, 14), 6, 6);
        }
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRect(QRectF(b.left() + bw * 0.7, b.top(), bw * 0.3, bh));
        const int cols = 3;
        // The row count follows the height: a 420-high house gets 3 rows and a 640-high one gets
        // 4. Rows are 125 apart and start 40 below the top.
        const int rows = int(bh / 130);
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < cols; ++k) {
                const QRectF wr(b.left() + bw * (0.12 + k * 0.3), b.top() + 40 + r * 125, bw * 0.17, 70);
                if (wr.bottom() > baseY - 30)
                    continue;
                if (c.rng().chance(0.6))
                    c.litWindow(wr, darker(wall, 0.5), c.rng().range(0.6, 1.0));
                else
                    c.darkWindow(wr, darker(wall, 0.5), rgb(0x1e2a40));
                p.setBrush(rgb(0xeef2fb));
                p.drawRoundedRect(QRectF(wr.left() - 4, wr.bottom() - 2, wr.width() + 8, 7), 3, 3);
            }
        }
        x += bw;
        ++i;
    }
    c.haze(600, baseY, rgb(0x4a4f7e), 0.0, 0.35);
    // The square.
    c.linear(QRectF(0, baseY, W, H - baseY), {{0, rgb(0xc9d2ea)}, {1, rgb(0xeef2fa)}});
    // The lighter ellipse painted next covers the middle of this one and leaves a ring, 60 wide at
    // the sides and 20 at the top and bottom. The tree's position, (1280, 1340), is the shared
    // centre.
    p.setBrush(alpha(rgb(0x8a96b8), 0.45));
    p.drawEllipse(QRectF(700, 1230, 1160, 220));
    p.setBrush(rgb(0xe6ebf7));
    p.drawEllipse(QRectF(760, 1250, 1040, 180));
    // Two strings meet at (1280, 520) and look like one line held up in the middle. They are
    // painted before the tree, so the tree stands in front of them.
    SceneParts::stringLights(c, QPointF(-20, 640), QPointF(1280, 520), 110, 22);
    SceneParts::stringLights(c, QPointF(1280, 520), QPointF(W + 20, 640), 110, 22);
    SceneParts::stringLights(c, QPointF(-20, 780), QPointF(W + 20, 760), 160, 40);
    c.glow(QPointF(1280, 1000), 900, rgb(0xffb050), 0.2);
    SceneParts::christmasTree(c, 1280, 1340, 820);
    SceneParts::present(c, QRectF(1130, 1290, 90, 70), rgb(0xc8402c), rgb(0xf2d88a));
    SceneParts::present(c, QRectF(1360, 1300, 80, 60), rgb(0x2f6fa8), rgb(0xf2f2f2));
    // Market stalls.
    for (const double sx : {160.0, 1960.0}) {
        const QRectF stall(sx, 1180, 440, 260);
        p.setBrush(rgb(0x5a3a24));
        p.drawRect(stall.adjusted(0, 90, 0, 0));
        // The glow goes over the dark booth but under the lit opening, so the wood is warmed and
        // the opening keeps its clean colour.
        c.glow(QPointF(stall.center().x(), stall.top() + 150), 280, rgb(0xffb050), 0.45);
        p.setBrush(rgb(0xffe2a8));
        p.drawRect(QRectF(stall.left() + 30, stall.top() + 100, stall.width() - 60, 80));
        p.setBrush(rgb(0x7a4a2a));
        p.drawRect(QRectF(stall.left() + 10, stall.top() + 180, stall.width() - 20, 30));
        for (int s = 0; s < 8; ++s) {
            QPolygonF awn;
            // Eight stripes of 60 make 480, which is the 440-wide stall plus 20 on each side.
            // Changing the stall's width means changing the number or width of the stripes.
            const double ax = stall.left() - 20 + s * 60;
            awn << QPointF(ax, stall.top() + 20) << QPointF(ax + 60, stall.top() + 20) << QPointF(ax + 60, stall.top() + 90)
                << QPointF(ax + 30, stall.top() + 110) << QPointF(ax, stall.top() + 90);
            p.setBrush(s % 2 ? rgb(0xf2ede4) : rgb(0xb8302c));
            p.drawPolygon(awn);
        }
        p.setBrush(rgb(0xf2f5fc));
        p.drawRoundedRect(QRectF(stall.left() - 30, stall.top() + 4, stall.width() + 60, 24), 12, 12);
    }
    c.lamp(700, 1420, 420, rgb(0x1a1e2a));
    c.lamp(1860, 1420, 420, rgb(0x1a1e2a));
    c.vignette(0.45, rgb(0x050818));
}

// The glows come first so that the clouds and both ridges can cover them. Haze and fog are laid
// between the ridges and the trees, which keeps each nearer layer darker and sharper than the one
// behind it.
void SceneRecipes::snowyMountainDawn(Canvas& c)
{
    const double W = c.w();
    const double horizon = 1000;
    c.linear(QRectF(0, 0, W, horizon + 100), {{0, rgb(0x28355f)},
                                                {0.35, rgb(0x5a5f92)},
                                                {0.7, rgb(0xd08a98)},
                                                {0.9, rgb(0xffc39a)},
                                                {1.0, rgb(0xffe2b8)}});
    // Both glows share one centre: the wide one tints the sky and the small, paler one makes the
    // bright core. Keep the centres equal when moving the sunrise.
    c.glow(QPointF(1850, 950), 1100, rgb(0xffb07a), 0.4);
    c.glow(QPointF(1850, 950), 300, rgb(0xfff0d0), 0.5);
    c.cloud(QPointF(620, 420), 560, 90, rgb(0xffd6cc), rgb(0xc07f9a));
    c.cloud(QPointF(1480, 300), 420, 70, rgb(0xffd6cc), rgb(0xb07a98));
    c.cloud(QPointF(2250, 330), 440, 70, rgb(0xffe0c8), rgb(0xc08098));
    const QPolygonF peaks = c.ridge(-20, W + 20, 1080, 720, 900, 5, 0.8);
    c.mountains(peaks, rgb(0xa783a8), alpha(rgb(0x5a4a80), 0.55), rgb(0xffe3dc), 260);
    c.haze(760, 1100, rgb(0xf2b8b0), 0.0, 0.55);
    const QPolygonF lower = c.ridge(-20, W + 20, 1180, 300, 500, 4, 0.5);
    c.mountains(lower, rgb(0x5c5a8a), alpha(rgb(0x3a3a6a), 0.5), rgb(0xe8d0e0), 80);
    c.fog(1140, 140, rgb(0xf5d0d0), 0.6, 18);
    c.pineRow(1350, -60, W + 60, 80, 200, 420, rgb(0x1e2344), rgb(0xd8c8e0), 30);
    c.snowGround(1420, rgb(0xf6e8ee), rgb(0x9a8fb8), 30);
    c.pine(150, 1650, 900, rgb(0x161a36), rgb(0xf0dce6), 0.46);
    c.pine(2450, 1650, 780, rgb(0x161a36), rgb(0xf0dce6), 0.46);
    c.vignette(0.3, rgb(0x1a1030));
}

// Paints the room from the walls inwards and adds the firelight near the end, so it tints
// furniture, tree and presents alike. Hearth, garland, stockings and wreath are all centred on x =
// 1280 and have to move together.
void SceneRecipes::christmasHearth(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    SceneParts::wallpaper(c, QRectF(0, 0, W, 1000), rgb(0x5a2a26), alpha(rgb(0x6e3632), 0.7));
    SceneParts::woodWall(c, QRectF(0, 1000, W, 230), rgb(0x4a2a1a), 320, true);
    // The rail covers the seam at 1000 between wallpaper and panelling. In the same way the floor
    // starts at 1220 and overlaps the panelling by 10, so no gap can show.
    p.fillRect(QRectF(0, 990, W, 18), rgb(0x2e1a10));
    SceneParts::floorboards(c, QRectF(0, 1220, W, H - 1220), rgb(0x7a4a2a), 1280);
    // Window with falling snow.
    const QRectF glass(230, 280, 430, 560);
    outsideNight(c, glass, rgb(0x0a1634), rgb(0x2a4270), false);
    SceneParts::windowFrame(c, glass, rgb(0x3a2214), 2, 3, false);
    curtain(c, QRectF(150, 220, 170, 760), rgb(0x7a1f22));
    p.save();
    // Moving first and then flipping maps x to 890 - x, a mirror about the window's middle at 445.
    // The curtain from 150 to 320 lands at 570 to 740. With the two calls swapped it would end up
    // off the canvas to the left.
    p.translate(2 * glass.center().x(), 0);
    p.scale(-1, 1);
    curtain(c, QRectF(150, 220, 170, 760), rgb(0x7a1f22));
    p.restore();
    // The rod is painted after both curtains and reaches down to 224, so it hides their top edges
    // at 220.
    p.fillRect(QRectF(120, 200, 580, 24), rgb(0x3a2214));
    // Hearth.
    SceneParts::fireplace(c, QRectF(900, 600, 760, 630), rgb(0x8a7a6e), rgb(0x5a3520));
    SceneParts::garland(c, QPointF(850, 830), QPointF(1710, 830), 70, true);
    // The stockings hang from y = 860 and are drawn after the garland, so they stay in front of
    // it. They are spaced 260 apart around the middle of the hearth.
    stocking(c, QPointF(1020, 860), 150, rgb(0xb3202a));
    stocking(c, QPointF(1280, 860), 150, rgb(0x2a6a3a));
    stocking(c, QPointF(1540, 860), 150, rgb(0xb3202a));
    SceneParts::candle(c, QPointF(960, 825), 60);
    SceneParts::candle(c, QPointF(1600, 825), 70);
    wreath(c, QPointF(1280, 420), 110);
    // Tree and presents.
    SceneParts::christmasTree(c, 2080, 1330, 1000);
    SceneParts::present(c, QRectF(1820, 1250, 170, 130), rgb(0xc8402c), rgb(0xf2d88a));
    SceneParts::present(c, QRectF(2000, 1290, 140, 100), rgb(0x2f6fa8), rgb(0xf2f2f2));
    SceneParts::present(c, QRectF(2170, 1240, 180, 150), rgb(0x3f8a50), rgb(0xe0b040));
    SceneParts::rug(c, QRectF(760, 1300, 1040, 230), rgb(0x7a2a2a), rgb(0xc8a060));
    SceneParts::armchair(c, QPointF(520, 1450), 420, rgb(0x2f5a4a));
    c.glow(QPointF(1280, 1100), 1400, rgb(0xff9a40), 0.22);
    c.vignette(0.6, rgb(0x0a0402));
}
