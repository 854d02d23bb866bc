// Rain and storm scenes: wet streets, streaming glass, rooms to shelter in.
#include "SceneParts.h"
#include "SceneRecipes.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace {

// Paints rainy scenes back to front onto one canvas, so each call covers what earlier calls left
// and statement order decides what stands in front. The helpers draw house fronts, cloud banks, a
// bolt and drops on glass, and one of them combines the last three into a view through a window
// pane. Each scene lays down a backdrop, adds its objects and light, and ends with a vignette.
// Filled shapes here set only a brush, so code that strokes with a pen must restore the painter or
// set Qt::NoPen before more shapes follow.
void townhouses(Canvas& c, double baseY, double x0, double x1, const QList<QColor>& walls, double litChance,
                bool shops)
{
    QPainter& p = c.p();
    double x = x0;
    int i = 0;
    // Only the left edge is tested, so the last house may run past x1 and the row closes without a
    // gap. Each pass advances by at least 240, which ends the loop. walls must not be empty,
    // because the index is taken modulo its size.
    while (x < x1) {
        const double bw = c.rng().range(240, 340);
        const double bh = c.rng().range(480, 700);
        const QColor wall = walls[i % walls.size()];
        const QRectF b(x, baseY - bh, bw, bh);
        p.setBrush(wall);
        p.drawRect(b);
        // Roofs repeat in threes: houses 0, 2, 3 and 5 get a gable, houses 1 and 4 a flat cornice.
        // Both overhang the wall slightly, and the next house covers the overhang on the right
        // where it is tall enough.
        if (i % 3 != 1) {
            QPolygonF g;
            g << QPointF(b.left() - 6, b.top()) << QPointF(b.center().x(), b.top() - bw * 0.42) << QPointF(b.right() + 6, b.top());
            p.setBrush(darker(wall, 0.35));
            p.drawPolygon(g);
        } else {
            p.setBrush(darker(wall, 0.3));
            p.drawRect(QRectF(b.left() - 8, b.top() - 18, bw + 16, 24));
        }
        // The shaded right-hand 30% goes on before the windows, so it darkens the wall but leaves
        // the lit panes at full strength.
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawRect(QRectF(b.left() + bw * 0.7, b.top(), bw * 0.3, bh));
        // Height is set aside for the ground floor before counting rows, 220 with a shop and 60
        // without. A 600-high house with a shop gets int(380 / 125) = 3 rows; the shortest, 480,
        // gets 2.
        const int rows = int((bh - (shops ? 220 : 60)) / 125);
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < 3; ++k) {
                const QRectF wr(b.left() + bw * (0.12 + k * 0.3), b.top() + 50 + r * 125, bw * 0.17, 72);
                if (c.rng().chance(litChance))
                    c.litWindow(wr, darker(wall, 0.5), c.rng().range(0.5, 0.95));
                else
                    c.darkWindow(wr, darker(wall, 0.5), rgb(0x1a2230));
            }
        if (shops) {
            const QRectF shop(b.left() + bw * 0.1, baseY - 170, bw * 0.8, 150);
            c.litWindow(shop, darker(wall, 0.6), 0.75, false);
            // Shelves and wares inside, and the glazing bars.
            p.setBrush(alpha(rgb(0x5a3a24), 0.55));
            p.drawRect(QRectF(shop.left(), shop.top() + shop.height() * 0.55, shop.width(), 6));
            // Each ware rises from the shelf by its own height, so uneven wares share one base
            // line. Stopping 20 short of the right edge keeps even an 18-wide ware inside the
            // pane.
            for (double wx = shop.left() + 10; wx < shop.right() - 20; wx += c.rng().range(16, 30)) {
                const double wh = c.rng().range(18, 40);
                p.setBrush(alpha(mix(rgb(0x6a3a2a), rgb(0x3a4a5a), c.rng().unit()), 0.7));
                p.drawRoundedRect(QRectF(wx, shop.top() + shop.height() * 0.55 - wh, c.rng().range(10, 18), wh), 3, 3);
            }
            p.setBrush(alpha(rgb(0x4a3020), 0.5));
            p.drawRect(QRectF(shop.left(), shop.bottom() - 34, shop.width(), 34));
            p.setBrush(darker(wall, 0.6));
            p.drawRect(QRectF(shop.left() + shop.width() / 3 - 3, shop.top(), 6, shop.height()));
            p.drawRect(QRectF(shop.left() + shop.width() * 2 / 3 - 3, shop.top(), 6, shop.height()));
            const QColor awning = i % 2 ? rgb(0x2f5a4a) : rgb(0x8a2a2a);
            // Six stripes of 15% starting 5% in end at 95% of the width, which centres the awning.
            // The middle point of each stripe hangs 12 pixels below its corners and forms the
            // scalloped hem.
            for (int s = 0; s < 6; ++s) {
                QPolygonF a;
                const double ax = b.left() + bw * 0.05 + s * bw * 0.15;
                a << QPointF(ax, baseY - 230) << QPointF(ax + bw * 0.15, baseY - 230) << QPointF(ax + bw * 0.15, baseY - 180)
                  << QPointF(ax + bw * 0.075, baseY - 168) << QPointF(ax, baseY - 180);
                p.setBrush(s % 2 ? lighter(awning, 0.6) : awning);
                p.drawPolygon(a);
            }
        }
        x += bw;
        ++i;
    }
}

// Puffs are chosen first and then painted in one softened layer, so the callback makes no random
// choices. The region bounds their centres, not the cloud cover: a puff 900 wide can reach 450
// pixels past a side and about 247 below the bottom.
void stormClouds(Canvas& c, const QRectF& region, const QColor& dark, const QColor& light, int count)
{
    QList<QRectF> puffs;
    for (int i = 0; i < count; ++i) {
        const double w = c.rng().range(380, 900);
        const double h = w * c.rng().range(0.35, 0.55);
        puffs << QRectF(region.left() + c.rng().unit() * region.width() - w / 2,
                        region.top() + c.rng().unit() * region.height() - h / 2, w, h);
    }
    c.soft(3, 1.0, QPainter::CompositionMode_SourceOver, [&](QPainter& lp) {
        for (const QRectF& r : puffs) {
            // The gradient circle is centred above the ellipse's middle and is as wide as the
            // puff. The sides therefore fade out completely, while the underside is cut off before
            // the fade ends and stays dark, giving a light crown over a heavy base.
            QRadialGradient g(r.center() - QPointF(0, r.height() * 0.2), r.width() * 0.5);
            g.setColorAt(0, alpha(light, 0.55));
            g.setColorAt(0.5, alpha(dark, 0.7));
            g.setColorAt(1, alpha(dark, 0));
            lp.setBrush(g);
            lp.drawEllipse(r);
        }
    });
}

// Builds a jagged line downwards from the given point and strokes it twice. Each of the nine steps
// covers 0.7 to 1.2 of an equal share, so length is only nominal: 760 can come out anywhere from
// 532 to 912. opacity scales the glow, both strokes and the fork alike.
void lightning(Canvas& c, QPointF from, double length, double opacity)
{
    QPolygonF bolt;
    QPointF pt = from;
    bolt << pt;
    const int segments = 9;
    for (int i = 0; i < segments; ++i) {
        pt += QPointF(c.rng().range(-60, 60), length / segments * c.rng().range(0.7, 1.2));
        bolt << pt;
    }
    c.glow(from + QPointF(0, length * 0.3), length * 0.9, rgb(0xb8c8ff), 0.35 * opacity);
    QPainter& p = c.p();
    p.save();
    p.setBrush(Qt::NoBrush);
    // The wide faint stroke must come first, since the thin bright core is laid along the same
    // points and would otherwise be veiled by it.
    p.setPen(QPen(alpha(rgb(0xa8b8ff), 0.35 * opacity), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(bolt);
    p.setPen(QPen(alpha(rgb(0xf4f6ff), opacity), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(bolt);
    // One fork.
    QPolygonF fork;
    // The fork leaves from the fifth point, so the bolt needs at least four segments. Its sideways
    // steps are all positive, so it branches to the right, ending 80 to 280 pixels across and 120
    // to 240 down.
    QPointF f = bolt[4];
    fork << f;
    for (int i = 0; i < 4; ++i) {
        f += QPointF(c.rng().range(20, 70), c.rng().range(30, 60));
        fork << f;
    }
    p.setPen(QPen(alpha(rgb(0xe8ecff), 0.7 * opacity), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(fork);
    p.restore();
}

// Scatters beads of water whose centres lie inside the area. Nothing is clipped here: a trail
// reaches twelve radii upwards, 312 pixels for a radius of 26, so a caller with a smaller pane has
// to set the clip itself.
void drops(Canvas& c, const QRectF& area, int count, double rMin, double rMax)
{
    QPainter& p = c.p();
    p.save();
    for (int i = 0; i < count; ++i) {
        const QPointF at(area.left() + c.rng().unit() * area.width(), area.top() + c.rng().unit() * area.height());
        const double r = c.rng().range(rMin, rMax);
        const double stretch = c.rng().range(1.0, 1.35);
        // Only drops above 70% of the largest radius can leave a trail, and then four times in
        // ten. With a maximum of 10 the radius must exceed 7. The trail is painted before the
        // drop, so the bead sits over its lower end.
        if (r > rMax * 0.7 && c.rng().chance(0.4)) {
            QLinearGradient trail(at - QPointF(0, r * 12), at);
            trail.setColorAt(0, alpha(rgb(0xffffff), 0));
            trail.setColorAt(1, alpha(rgb(0xdfe8ff), 0.22));
            p.setBrush(trail);
            p.drawRoundedRect(QRectF(at.x() - r * 0.35, at.y() - r * 12, r * 0.7, r * 12), r * 0.3, r * 0.3);
        }
        const QRectF drop(at.x() - r, at.y() - r * stretch, 2 * r, 2 * r * stretch);
        // The nearly clear centre is shifted down and the rim is dark, which makes the disc read
        // as a lens. The white glint at the upper left and the warm one at the lower right then go
        // on top.
        QRadialGradient g(at + QPointF(0, r * 0.3), r * 1.1);
        g.setColorAt(0, alpha(rgb(0xffffff), 0.05));
        g.setColorAt(0.75, alpha(rgb(0xcfd8ff), 0.16));
        g.setColorAt(1, alpha(rgb(0x0a0f20), 0.35));
        p.setBrush(g);
        p.drawEllipse(drop);
        p.setBrush(alpha(rgb(0xffffff), 0.55));
        p.drawEllipse(QPointF(at.x() - r * 0.35, at.y() - r * 0.4 * stretch), r * 0.22, r * 0.18);
        p.setBrush(alpha(rgb(0xffd9a0), 0.3));
        p.drawEllipse(QPointF(at.x() + r * 0.2, at.y() + r * 0.55 * stretch), r * 0.35, r * 0.15);
    }
    p.restore();
}

void rainyOutside(Canvas& c, const QRectF& glass, bool flash)
{
    QPainter& p = c.p();
    p.save();
    // The clip is intersected, not replaced, because stormyAttic calls this with a round clip
    // already set. Replacing it would let the view fill the square around the circular window.
    p.setClipRect(glass, Qt::IntersectClip);
    c.linear(glass, {{0, rgb(0x1a2438)}, {1, rgb(0x3a4a60)}});
    stormClouds(c, QRectF(glass.left(), glass.top(), glass.width(), glass.height() * 0.4), rgb(0x141c2c),
                rgb(0x5a6a84), 8);
    if (flash)
        lightning(c, QPointF(glass.center().x() + glass.width() * 0.15, glass.top()), glass.height() * 0.55, 0.9);
    // The hill line is worked out before the trees but filled after them, so the hill hides the
    // feet of the pines, which are rooted slightly below its nominal height.
    const QPolygonF hill = c.smoothLine(glass.left() - 10, glass.right() + 10, glass.bottom() - glass.height() * 0.25,
                                        glass.height() * 0.08, glass.width() * 0.5);
    c.pineRow(glass.bottom() - glass.height() * 0.22, glass.left() - 20, glass.right() + 20, 45, 80, 200,
              rgb(0x121a26), QColor(), 10);
    c.fillUnder(hill, rgb(0x161e2a));
    // Both counts follow the pane's area, so density stays the same at any size. A 600 by 860 pane
    // gets 573 streaks and 129 drops, a 600 by 600 one gets 400 and 90.
    c.rainStreaks(glass, int(glass.width() * glass.height() / 900), 40, 0.12, rgb(0xcfd8ea), 0.35);
    drops(c, glass, int(glass.width() * glass.height() / 4000), 3, 9);
    p.restore();
}

} // namespace

void SceneRecipes::rainyCobblestones(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double street = 1020;
    c.linear(QRectF(0, 0, W, street), {{0, rgb(0x141c28)}, {0.6, rgb(0x2a3644)}, {1.0, rgb(0x46525e)}});
    stormClouds(c, QRectF(0, 0, W, 360), rgb(0x1a222e), rgb(0x4a5664), 14);
    townhouses(c, street, -60, W + 60,
               {rgb(0x5a4a48), rgb(0x4a5a64), rgb(0x6a5a44), rgb(0x485048), rgb(0x5e4652), rgb(0x54585e)}, 0.45, true);
    c.haze(500, street, rgb(0x5a6674), 0.0, 0.35);
    // The same four positions appear again below for the glows on the wet street. Change both
    // lists together, or the light pools no longer lie under their lamps.
    for (const double lx : {360.0, 1040.0, 1720.0, 2400.0})
        c.lamp(lx, street + 20, 420, rgb(0x15181e), 1.5);
    // The wet street mirrors everything above it, then the stones show through.
    c.reflect(street + 20, H, rgb(0x10161e), 0.35, 0.55, 10);
    // The lowered opacity lets the reflection show through the stones. The save and restore pair
    // keeps it from fading everything painted afterwards.
    p.save();
    p.setOpacity(0.32);
    SceneParts::cobbles(c, QRectF(0, street + 20, W, H - street - 20), rgb(0x4a4e56), street - 200);
    p.restore();
    for (const double lx : {360.0, 1040.0, 1720.0, 2400.0})
        c.ovalGlow(QRectF(lx - 80, street + 40, 160, 640), rgb(0xffb050), 0.6);
    for (double sx = 60; sx < W; sx += 290)
        c.ovalGlow(QRectF(sx - 40, street + 30, 200, 360), rgb(0xffc870), 0.22);
    // This kerb runs from 1030 to 1046 and covers the line at 1040 where the reflection begins.
    p.fillRect(QRectF(0, street + 10, W, 16), rgb(0x2a2e34));
    c.rainStreaks(QRectF(0, 0, W, H), 900, 46, 0.08, rgb(0xc8d4e4), 0.22);
    c.vignette(0.5, rgb(0x05080c));
}

void SceneRecipes::raindropWindow(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    // The blurred evening city behind the glass.
    c.linear(QRectF(0, 0, W, H), {{0, rgb(0x141a36)}, {0.55, rgb(0x2a2c54)}, {1.0, rgb(0x3a3048)}});
    c.soft(8, 1.0, QPainter::CompositionMode_SourceOver, [&](QPainter& lp) {
        double x = -100;
        while (x < W) {
            const double bw = c.rng().range(200, 420);
            const double bh = c.rng().range(300, 800);
            lp.setBrush(alpha(rgb(0x0e1024), 0.9));
            // Adding 500 to the height puts every base at 1650 whatever the building's height. The
            // step in x may leave a gap of up to 60 or an overlap of up to 40, but it is at least
            // 160, so the loop ends.
            lp.drawRect(QRectF(x, 1150 - bh, bw, bh + 500));
            x += bw + c.rng().range(-40, 60);
        }
    });
    // The first amber is listed twice on purpose of weight: two of the five entries give it, so it
    // turns up more often than the other colours.
    const QList<QColor> bokeh{rgb(0xffb45a), rgb(0xffd890), rgb(0xffb45a), rgb(0xff8a6a), rgb(0x7ab8ff)};
    // Plus mode adds colours together, so overlapping lights grow brighter where ordinary blending
    // would only cover one with the next.
    c.soft(4, 1.0, QPainter::CompositionMode_Plus, [&](QPainter& lp) {
        for (int i = 0; i < 70; ++i) {
            const QPointF at(c.rng().unit() * W, 600 + c.rng().unit() * 800);
            const double r = c.rng().range(24, 80);
            const QColor col = bokeh[c.rng().between(0, int(bokeh.size()) - 1)];
            QRadialGradient g(at, r);
            g.setColorAt(0, alpha(col, 0.22));
            g.setColorAt(0.8, alpha(col, 0.18));
            g.setColorAt(1, alpha(col, 0));
            lp.setBrush(g);
            lp.drawEllipse(at, r, r);
        }
    });
    c.rainStreaks(QRectF(0, 0, W, H), 500, 60, 0.05, rgb(0xc8d0f0), 0.12);
    // Drops on the glass: many small, some large with trails.
    drops(c, QRectF(0, 0, W, H), 900, 3, 10);
    drops(c, QRectF(0, 0, W, H), 110, 12, 26);
    // Window frame, sill and a few things on it.
    const QColor wood = rgb(0x2a1c16);
    p.fillRect(QRectF(0, 0, W, 70), wood);
    p.fillRect(QRectF(0, 0, 90, H), wood);
    p.fillRect(QRectF(W - 90, 0, 90, H), wood);
    p.fillRect(QRectF(W / 2 - 30, 0, 60, 1340), wood);
    p.fillRect(QRectF(0, 740, W, 44), wood);
    p.fillRect(QRectF(0, 1340, W, H - 1340), rgb(0x3a2a20));
    p.fillRect(QRectF(0, 1340, W, 26), rgb(0x5a4030));
    c.glow(QPointF(W - 300, 1500), 1100, rgb(0xff9a40), 0.22);
    // A plant, a mug and a candle.
    p.setBrush(rgb(0xa8583a));
    QPolygonF pot;
    pot << QPointF(380, 1240) << QPointF(560, 1240) << QPointF(540, 1350) << QPointF(400, 1350);
    p.drawPolygon(pot);
    for (int i = 0; i < 14; ++i) {
        // The angles run from -2.6 to about -0.39 radians. Converted to degrees and turned by 90,
        // the leaves fan from -59 to about 68 degrees around the middle of the pot's rim.
        // Restoring each time stops the rotations from adding up.
        const double a = -2.6 + i * 0.17;
        p.save();
        p.translate(470, 1240);
        p.rotate(a * 57.3 + 90);
        p.setBrush(mix(rgb(0x2f6a3a), rgb(0x5a9a4a), c.rng().unit()));
        p.drawEllipse(QRectF(-18, -c.rng().range(140, 220), 36, c.rng().range(140, 200)));
        p.restore();
    }
    SceneParts::mug(c, QPointF(1900, 1345), 110, rgb(0xd8d0c0));
    SceneParts::candle(c, QPointF(2150, 1345), 90);
    c.vignette(0.5, rgb(0x05040a));
}

void SceneRecipes::rainyLibrary(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    SceneParts::woodWall(c, QRectF(0, 0, W, 1240), rgb(0x4a3022), 200, true);
    const QRectF glass(980, 200, 600, 860);
    rainyOutside(c, glass, false);
    SceneParts::windowFrame(c, glass, rgb(0x2a1a10), 3, 4, true);
    SceneParts::bookshelf(c, QRectF(60, 90, 420, 1170), rgb(0x5a3820), 6, 0.15);
    SceneParts::bookshelf(c, QRectF(490, 90, 420, 1170), rgb(0x5a3820), 6, 0.1);
    SceneParts::bookshelf(c, QRectF(1650, 90, 420, 1170), rgb(0x5a3820), 6, 0.1);
    SceneParts::bookshelf(c, QRectF(2080, 90, 420, 1170), rgb(0x5a3820), 6, 0.15);
    // The floor starts at 1240 and is painted after the shelves, whose rectangles reach 1260, so
    // it cuts off their last 20 pixels.
    SceneParts::floorboards(c, QRectF(0, 1240, W, H - 1240), rgb(0x6a4028), 1280);
    SceneParts::rug(c, QRectF(700, 1330, 1160, 230), rgb(0x5a2a3a), rgb(0xb89060));
    // Reading table with a green lamp.
    p.setBrush(rgb(0x3a2214));
    p.drawRect(QRectF(1040, 1200, 480, 40));
    p.drawRect(QRectF(1070, 1240, 30, 170));
    p.drawRect(QRectF(1460, 1240, 30, 170));
    c.glow(QPointF(1380, 1100), 700, rgb(0xffb868), 0.35);
    p.setBrush(rgb(0xc8a040));
    p.drawRect(QRectF(1372, 1100, 10, 100));
    p.drawEllipse(QRectF(1330, 1185, 90, 20));
    QPainterPath shade;
    shade.moveTo(1290, 1110);
    shade.quadTo(1377, 1020, 1465, 1110);
    shade.closeSubpath();
    p.setBrush(rgb(0x1f6a48));
    p.drawPath(shade);
    c.glow(QPointF(1377, 1118), 90, rgb(0xfff0c0), 0.7);
    for (int b = 0; b < 4; ++b) {
        // The colour list has one entry per book, so the loop count must not exceed its length.
        // Each book is 12 narrower and set in by 6, which keeps the stack centred on x = 1175.
        p.setBrush(QList<QColor>{rgb(0x7a2e2a), rgb(0x2c3e63), rgb(0x9a6b2a), rgb(0x2f4f3a)}[b]);
        p.drawRect(QRectF(1090 + b * 6, 1200 - 22 * (b + 1), 170 - b * 12, 20));
    }
    SceneParts::armchair(c, QPointF(760, 1470), 440, rgb(0x6a2a2a));
    c.vignette(0.6, rgb(0x050302));
}

void SceneRecipes::stormyAttic(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    SceneParts::woodWall(c, QRectF(0, 0, W, 1260), rgb(0x3e2e2a), 130, true);
    // The round window with the storm outside.
    const QPointF centre(1280, 560);
    const double r = 300;
    QPainterPath round;
    round.addEllipse(centre, r, r);
    p.save();
    p.setClipPath(round);
    rainyOutside(c, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), true);
    p.restore();
    // The ring is stroked after the clip is lifted, because half of its 44-pixel width lies
    // outside the circle. It also hides the clipped edge. Without the empty brush the ellipse
    // would be filled and cover the view.
    p.setPen(QPen(rgb(0x24160e), 44));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(rgb(0x24160e), 18));
    p.drawLine(centre - QPointF(r, 0), centre + QPointF(r, 0));
    p.drawLine(centre - QPointF(0, r), centre + QPointF(0, r));
    p.setPen(Qt::NoPen);
    c.glow(centre, 900, rgb(0x8aa0ff), 0.16);
    // Sloping roof beams.
    QPolygonF leftRoof, rightRoof;
    leftRoof << QPointF(0, 0) << QPointF(760, 0) << QPointF(0, 1100);
    rightRoof << QPointF(W, 0) << QPointF(W - 760, 0) << QPointF(W, 1100);
    p.setBrush(rgb(0x22160f));
    p.drawPolygon(leftRoof);
    p.drawPolygon(rightRoof);
    p.setPen(QPen(rgb(0x4a3222), 46));
    p.drawLine(QPointF(780, -20), QPointF(-20, 1130));
    p.drawLine(QPointF(W - 780, -20), QPointF(W + 20, 1130));
    p.setPen(QPen(rgb(0x3a2618), 30));
    for (const double t : {0.25, 0.55, 0.85}) {
        // Each rafter starts on the roof's slanted edge and falls 40 pixels towards the wall. For
        // t = 0.25 it runs from (570, 275) to (0, 315); the next line mirrors it on the right.
        p.drawLine(QPointF(760 * (1 - t), 1100 * t), QPointF(0, 1100 * t + 40));
        p.drawLine(QPointF(W - 760 * (1 - t), 1100 * t), QPointF(W, 1100 * t + 40));
    }
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(0, 0, W, 40), rgb(0x1a100a));
    SceneParts::floorboards(c, QRectF(0, 1260, W, H - 1260), rgb(0x5a4030), 1280);
    // A chest, boxes and a hanging lantern.
    p.setBrush(rgb(0x5a3420));
    p.drawRoundedRect(QRectF(420, 1160, 460, 240), 18, 18);
    p.setBrush(rgb(0x6a4228));
    p.drawRoundedRect(QRectF(410, 1110, 480, 90), 40, 40);
    p.setBrush(rgb(0xb8903a));
    p.drawRect(QRectF(480, 1110, 26, 290));
    p.drawRect(QRectF(794, 1110, 26, 290));
    p.drawRect(QRectF(630, 1210, 40, 50));
    for (int b = 0; b < 3; ++b) {
        // The third box moves back by 220 and up by 200, one box height, so it rests across the
        // other two: its bottom at 1170 meets their tops.
        const QRectF box(1760 + b * 150 - (b == 2 ? 220 : 0), 1170 - (b == 2 ? 200 : 0), 260, 200);
        p.setBrush(mix(rgb(0x9a7a52), rgb(0x7a5a3a), b / 2.0));
        p.drawRect(box);
        p.setBrush(alpha(rgb(0xc8b080), 0.6));
        p.drawRect(QRectF(box.left(), box.top() + 60, box.width(), 18));
    }
    p.setBrush(rgb(0x1a120c));
    p.drawRect(QRectF(858, 40, 4, 380));
    c.lantern(QPointF(860, 460), 70, rgb(0x1a120c), 1.1);
    c.glow(QPointF(860, 800), 1300, rgb(0xffa050), 0.14);
    c.vignette(0.65, rgb(0x04030a));
}

void SceneRecipes::stormCabin(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 1000;
    c.linear(QRectF(0, 0, W, horizon + 100), {{0, rgb(0x0d1220)}, {0.6, rgb(0x222c40)}, {1.0, rgb(0x3a4658)}});
    stormClouds(c, QRectF(0, 0, W, 520), rgb(0x121826), rgb(0x5a6478), 22);
    lightning(c, QPointF(1780, 120), 760, 1.0);
    // This second, thinner cloud bank is painted over the bolt, which starts at y = 120, so the
    // lightning seems to come out of the clouds.
    stormClouds(c, QRectF(0, 100, W, 200), rgb(0x161c2a), rgb(0x3a4458), 8);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 260, 700, 4, 0.4);
    c.fillUnder(far, rgb(0x1e2838));
    c.haze(horizon - 200, horizon + 20, rgb(0x3a4658), 0.0, 0.5);
    c.pineRow(horizon + 40, -40, W + 40, 30, 80, 180, rgb(0x101822), QColor(), 12);
    const QPolygonF hill = c.smoothLine(-20, W + 20, 1180, 150, 900);
    c.fillUnderGradient(hill, rgb(0x26342e), rgb(0x141c18), 1050, H);
    House cabin;
    cabin.body = QRectF(980, 920, 420, 240);
    cabin.roof = 170;
    cabin.overhang = 28;
    cabin.wall = rgb(0x4a3226);
    cabin.roofColor = rgb(0x1e1614);
    cabin.logs = true;
    cabin.trim = rgb(0x1a120c);
    c.house(cabin);
    c.ovalGlow(QRectF(900, 1130, 600, 150), rgb(0xffa050), 0.3);
    // Trees leaning in the wind.
    for (const auto& [x, h] : QList<QPair<double, double>>{{220, 900}, {430, 640}, {2250, 980}, {2460, 700}}) {
        c.p().save();
        // Moving the origin to the foot of the tree before rotating makes it lean about its base.
        // Rotating first would swing the whole tree to another place.
        c.p().translate(x, 1600);
        c.p().rotate(7);
        c.pine(0, 0, h, rgb(0x0a100e), QColor(), 0.4);
        c.p().restore();
    }
    c.rainStreaks(QRectF(-200, 0, W + 200, H), 1400, 60, 0.3, rgb(0xc8d4e8), 0.28);
    c.vignette(0.55, rgb(0x020408));
}

void SceneRecipes::cabinFireplace(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    // Log walls.
    p.fillRect(QRectF(0, 0, W, 1240), rgb(0x5a3a26));
    // Fourteen courses of 90 reach down to 1260, past the wall's 1240. The floorboards painted
    // later cover the surplus.
    for (double y = 0; y < 1240; y += 90) {
        QLinearGradient g(QPointF(0, y), QPointF(0, y + 90));
        g.setColorAt(0, rgb(0x7a5034));
        g.setColorAt(0.5, rgb(0x6a4430));
        g.setColorAt(1, rgb(0x3a2416));
        p.fillRect(QRectF(0, y, W, 90), g);
    }
    // Window with the storm.
    const QRectF glass(1750, 300, 520, 620);
    rainyOutside(c, glass, true);
    SceneParts::windowFrame(c, glass, rgb(0x2a1a10), 2, 2, false);
    SceneParts::fireplace(c, QRectF(620, 380, 820, 860), rgb(0x7a7470), rgb(0x4a2c18));
    SceneParts::floorboards(c, QRectF(0, 1240, W, H - 1240), rgb(0x6a4428), 1030);
    SceneParts::rug(c, QRectF(480, 1320, 1100, 240), rgb(0x2a4a5a), rgb(0xc89a5a));
    SceneParts::candle(c, QPointF(720, 687), 70);
    SceneParts::mug(c, QPointF(1300, 690), 70, rgb(0x3a5a7a));
    SceneParts::armchair(c, QPointF(1800, 1480), 460, rgb(0x7a3a2a));
    // A knitted blanket over the arm of the chair.
    p.setBrush(rgb(0xd8c8a8));
    // These points are fixed to the chair drawn just before at (1800, 1480). Moving the chair
    // means moving the blanket and its two stripes as well.
    QPolygonF blanket;
    blanket << QPointF(1590, 1230) << QPointF(1720, 1190) << QPointF(1760, 1420) << QPointF(1640, 1460);
    p.drawPolygon(blanket);
    p.setPen(QPen(rgb(0xb8302c), 8));
    p.drawLine(QPointF(1600, 1290), QPointF(1735, 1255));
    p.drawLine(QPointF(1615, 1360), QPointF(1748, 1330));
    p.setPen(Qt::NoPen);
    // Logs stacked by the hearth.
    for (int k = 0; k < 6; ++k) {
        // Remainder and whole-number division turn k into column and row. The upper row shifts by
        // half a spacing and rises 62, so k = 4 lands at (525, 1158), in the hollow between two
        // lower logs.
        const QPointF at(420 + (k % 3) * 70 + (k / 3) * 35, 1220 - (k / 3) * 62);
        p.setBrush(rgb(0x5a3a22));
        p.drawEllipse(at, 36, 32);
        p.setBrush(rgb(0xc8a070));
        p.drawEllipse(at, 24, 21);
    }
    c.glow(QPointF(1030, 1050), 1400, rgb(0xff9040), 0.24);
    c.vignette(0.6, rgb(0x050302));
}
