// Spring scenes: blossom, bulb fields, porches and brooks in fresh light.
#include "SceneParts.h"
#include "SceneRecipes.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace {

// Paints six spring pictures, one per SceneRecipes method, layering each from the distance towards
// the viewer and closing with a vignette. The helpers in the unnamed namespace build the motifs
// that are repeated or need their own geometry. They all share the canvas's painter and random
// generator. Filled shapes take whatever pen is current, so code that strokes lines must return to
// Qt::NoPen afterwards, and an added or removed random draw shifts everything scattered later.
// Many positions are literal and centred on x = 1280, while others follow c.w() and c.h(), so a
// change of canvas size affects the two groups differently.
const QList<QColor> kBlossom{rgb(0xd87a9a), rgb(0xf0a8c0), rgb(0xfcd4e0), rgb(0xfff0f4)};

// Stacks four tiers upwards from baseY, the bottom edge of the lowest wall, with x as the centre
// line. Including the spire the tower is 390 * scale tall: at baseY 880 and scale 1 the tip is at
// y = 490. The pen is not set here, so the caller must have it off to avoid outlines.
void pagoda(Canvas& c, double x, double baseY, double scale, const QColor& color)
{
    QPainter& p = c.p();
    p.save();
    p.setBrush(color);
    double y = baseY;
    for (int tier = 0; tier < 4; ++tier) {
        // Tier widths shrink as 170, 142, 114 and 86 times scale. The wall takes 0.64 of that and
        // the eaves reach 0.75 to either side, so each roof overhangs its wall by more than
        // double.
        const double w = (170 - tier * 28) * scale;
        const double h = 58 * scale;
        p.drawRect(QRectF(x - w * 0.32, y - h, w * 0.64, h));
        QPainterPath roof;
        roof.moveTo(x - w * 0.75, y - h + 6 * scale);
        roof.quadTo(x - w * 0.45, y - h - 4 * scale, x - w * 0.38, y - h - 24 * scale);
        roof.lineTo(x + w * 0.38, y - h - 24 * scale);
        roof.quadTo(x + w * 0.45, y - h - 4 * scale, x + w * 0.75, y - h + 6 * scale);
        roof.closeSubpath();
        p.drawPath(roof);
        // A tier climbs 80 * scale, but its roof ends 24 * scale above the wall and the next wall
        // starts at 22, so the two overlap slightly and no sky shows between them.
        y -= h + 22 * scale;
    }
    // After the loop y lies just below the top edge of the last roof, so the spire begins 10 *
    // scale lower, inside that roof, and rises 70 * scale above y.
    p.drawRect(QRectF(x - 3 * scale, y - 70 * scale, 6 * scale, 80 * scale));
    p.restore();
}

// Draws flower rows as bands spaced evenly along the bottom edge and narrowed towards the
// vanishing point. Needs a non-empty colour list, since its size is a divisor, a stripe above zero
// or the loop never ends, and a vanishing point that is not level with the bottom edge.
void stripeField(Canvas& c, double horizon, QPointF vanish, const QList<QColor>& colours, double stripe)
{
    QPainter& p = c.p();
    p.save();
    const double W = c.w(), H = c.h();
    int i = 0;
    for (double x = -6000; x < W + 6000; x += stripe, ++i) {
        // Follows the line from the bottom edge to the vanishing point and takes its x at the
        // horizon. With H = 1600, horizon 980 and vanish.y 860 the factor is 120 / 740, about
        // 0.16, so a 260 wide stripe is about 42 wide at the horizon.
        const double tx0 = vanish.x() + (x - vanish.x()) * (horizon - vanish.y()) / (H - vanish.y());
        const double tx1 = vanish.x() + (x + stripe - vanish.x()) * (horizon - vanish.y()) / (H - vanish.y());
        QPolygonF band;
        band << QPointF(tx0, horizon) << QPointF(tx1, horizon) << QPointF(x + stripe, H) << QPointF(x, H);
        const bool soil = i % 2 == 1;
        QLinearGradient g(QPointF(0, horizon), QPointF(0, H));
        // Odd bands are green gaps and even ones step through the colours: bands 0, 2 and 4 take
        // entries 0, 1 and 2, and with six colours band 12 starts again at entry 0.
        const QColor col = soil ? rgb(0x5a8a3a) : colours[(i / 2) % colours.size()];
        g.setColorAt(0, mix(col, rgb(0xd8e0e8), 0.35));
        g.setColorAt(1, col);
        p.setBrush(g);
        p.drawPolygon(band);
    }
    p.restore();
}

// Scatters blooms over the coloured bands of stripeField by repeating its projection, so vanish,
// colours and stripe must be the same in both calls. The count is the number of attempts; those
// landing on green gaps or outside the frame are dropped, so fewer tulips appear.
void tulips(Canvas& c, const QRectF& area, QPointF vanish, const QList<QColor>& colours, double stripe, int count)
{
    QPainter& p = c.p();
    p.save();
    const double H = c.h();
    struct T {
        QPointF at;
        double s;
        QColor col;
    };
    QList<T> all;
    for (int n = 0; n < count; ++n) {
        // An exponent below 1 pushes positions towards the bottom of the area: a draw of 0.5
        // becomes about 0.62 of the height.
        const double y = area.top() + std::pow(c.rng().unit(), 0.7) * area.height();
        // Depth factor, 0 at the vanishing point's height and 1 at the bottom edge; it drives both
        // the sideways position and the size.
        const double k = (y - vanish.y()) / (H - vanish.y());
        const double bottomX = c.rng().range(-3000, c.w() + 3000);
        // The 6000 matches the starting x of stripeField, so this index equals its band number.
        // With stripe 260, bottomX 300 gives 24, the band from 240 to 500, coloured with entry 12
        // % 6 = 0; bottomX 0 gives 23, a green gap. As bottomX starts at -3000 the index stays
        // positive, which the parity test relies on.
        const double stripeIndex = std::floor((bottomX + 6000) / stripe);
        if (int(stripeIndex) % 2 == 1)
            continue;
        const double x = vanish.x() + (bottomX - vanish.x()) * k;
        if (x < -40 || x > c.w() + 40)
            continue;
        // Size grows with the square of depth, from about 10 at k = 0.5 to 30 at k = 1, so distant
        // blooms shrink to dots quickly.
        all << T{QPointF(x, y), 4 + 26 * k * k, colours[(int(stripeIndex) / 2) % colours.size()]};
    }
    // Lower on the canvas means nearer, so sorting by y lets near tulips cover those behind them.
    std::sort(all.begin(), all.end(), [](const T& a, const T& b) { return a.at.y() < b.at.y(); });
    for (const T& t : all) {
        p.setPen(QPen(rgb(0x3a7a34), std::max(1.0, t.s * 0.12)));
        p.drawLine(t.at, t.at + QPointF(0, t.s * 1.6));
        // The stem needed a pen; without this reset the cup and its shading would get a green
        // outline.
        p.setPen(Qt::NoPen);
        QPainterPath cup;
        cup.moveTo(t.at.x() - t.s * 0.5, t.at.y() - t.s * 0.5);
        cup.lineTo(t.at.x() - t.s * 0.25, t.at.y() - t.s * 0.2);
        cup.lineTo(t.at.x(), t.at.y() - t.s * 0.55);
        cup.lineTo(t.at.x() + t.s * 0.25, t.at.y() - t.s * 0.2);
        cup.lineTo(t.at.x() + t.s * 0.5, t.at.y() - t.s * 0.5);
        cup.quadTo(t.at.x() + t.s * 0.55, t.at.y() + t.s * 0.4, t.at.x(), t.at.y() + t.s * 0.35);
        cup.quadTo(t.at.x() - t.s * 0.55, t.at.y() + t.s * 0.4, t.at.x() - t.s * 0.5, t.at.y() - t.s * 0.5);
        p.setBrush(t.col);
        p.drawPath(cup);
        p.setBrush(alpha(QColor(0, 0, 0), 0.15));
        p.drawRect(QRectF(t.at.x() + t.s * 0.1, t.at.y() - t.s * 0.3, t.s * 0.35, t.s * 0.6));
    }
    p.restore();
}

// Hangs one truss down from top, with florets about 5 units apart, so a length of 300 gives 60.
// Below a length of 5 the count is zero and the loop, with its division by florets, never runs.
void wisteriaCluster(Canvas& c, QPointF top, double length)
{
    QPainter& p = c.p();
    p.save();
    const int florets = int(length / 5);
    for (int i = 0; i < florets; ++i) {
        const double t = double(i) / florets;
        // The sideways spread tapers from 0.2 of the length at the top towards 0.03 at the tip;
        // together with the shrinking florets and paling colour this gives the pointed shape.
        const double width = length * 0.2 * (1.0 - t * 0.85);
        const QPointF at = top + QPointF(c.rng().range(-width, width) * 0.5, t * length);
        p.setBrush(mix(rgb(0x7a5ab8), rgb(0xd8c8f4), t * 0.8 + c.rng().range(-0.15, 0.15)));
        p.drawEllipse(at, length * 0.035 * (1.2 - t * 0.5), length * 0.03 * (1.2 - t * 0.5));
    }
    p.restore();
}

// Base is the bottom centre of the pot and size is both its height and its width at the top, so
// pots can be placed by where they stand. The foliage and blooms rise above that, with the flower
// area reaching 1.55 * size over the base.
void pot(Canvas& c, QPointF base, double size, const QColor& bloom)
{
    QPainter& p = c.p();
    p.save();
    QPolygonF body;
    body << QPointF(base.x() - size * 0.5, base.y() - size) << QPointF(base.x() + size * 0.5, base.y() - size)
         << QPointF(base.x() + size * 0.38, base.y()) << QPointF(base.x() - size * 0.38, base.y());
    p.setBrush(rgb(0xb8603a));
    p.drawPolygon(body);
    p.setBrush(rgb(0xc87048));
    p.drawRect(QRectF(base.x() - size * 0.56, base.y() - size * 1.05, size * 1.12, size * 0.2));
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRect(QRectF(base.x() + size * 0.1, base.y() - size * 0.85, size * 0.3, size * 0.85));
    p.restore();
    c.bush(QPointF(base.x(), base.y() - size), size * 0.75, {rgb(0x2f6a34), rgb(0x4a8a44)});
    // The number of blooms and their dimensions scale with the pot: size 240 asks for 40, size 110
    // for 18.
    c.flowers(QRectF(base.x() - size * 0.55, base.y() - size * 1.55, size * 1.1, size * 0.5), {bloom, lighter(bloom, 0.3)},
              int(size / 6), size * 0.07, size * 0.11);
}

} // namespace

void SceneRecipes::cherryBlossoms(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 1000;
    c.linear(QRectF(0, 0, W, horizon + 40), {{0, rgb(0x9cc4e8)}, {0.6, rgb(0xe4e8f0)}, {1.0, rgb(0xfbe8e4)}});
    c.softClouds(QRectF(0, 150, W, 350), 8, rgb(0xffffff), 0.6);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 300, 700, 3, 0.3);
    c.fillUnder(far, rgb(0xa8b4cc));
    c.haze(700, horizon, rgb(0xf4e8ec), 0.0, 0.5);
    // Comes after the haze so the tower keeps its own muted colour, and before the hill so the
    // nearer ground can overlap it.
    pagoda(c, 1900, 880, 1.0, rgb(0x6a6a86));
    const QPolygonF hill = c.smoothLine(-20, W + 20, 1060, 80, 700);
    c.fillUnderGradient(hill, rgb(0x9ac488), rgb(0x6a9a5a), 1000, H);
    for (int i = 0; i < 10; ++i)
        c.tree(c.rng().range(0, W), 1060, c.rng().range(200, 300), rgb(0x5a4040), kBlossom);
    SceneParts::path(c, QPointF(1280, 1640), 700, QPointF(1260, 1080), 80, rgb(0xe8d8c8), 100);
    c.tree(300, 1560, 1300, rgb(0x3a2428), kBlossom, 1.0, 0.9);
    c.tree(2280, 1580, 1250, rgb(0x3a2428), kBlossom, 1.0, 0.9);
    c.tree(820, 1280, 600, rgb(0x4a3034), kBlossom, 1.0);
    c.tree(1800, 1290, 560, rgb(0x4a3034), kBlossom, 1.0);
    c.flowers(QRectF(0, 1200, W, 400), {rgb(0xf8c0d0), rgb(0xfff0f4), rgb(0xf0a0b8)}, 700, 2, 7);
    // A sparse second scatter from y = 200 to 1200, over trees and sky alike, which reads as
    // petals in the air; the denser one before it covers the ground.
    c.flowers(QRectF(0, 200, W, 1000), {rgb(0xf8c0d0), rgb(0xfff0f4)}, 60, 4, 6);
    c.vignette(0.2, rgb(0x301828));
}

void SceneRecipes::tulipPaths(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double horizon = 980;
    c.linear(QRectF(0, 0, W, horizon + 20), {{0, rgb(0x4a8ad8)}, {0.6, rgb(0xa8d0f0)}, {1.0, rgb(0xe8f0f4)}});
    c.cloud(QPointF(600, 320), 560, 110, rgb(0xffffff), rgb(0xd8e4f2));
    c.cloud(QPointF(1950, 240), 460, 90, rgb(0xffffff), rgb(0xd8e4f2));
    const QList<QColor> colours{rgb(0xe0302a), rgb(0xf8d040), rgb(0xf070a0), rgb(0xf8f4ee), rgb(0x9a5ac8), rgb(0xf08a30)};
    // Lies 120 above the horizon, so the rows still have width where they meet it instead of
    // closing to a point.
    const QPointF vanish(1280, 860);
    stripeField(c, horizon, vanish, colours, 260);
    SceneParts::windmill(c, 420, horizon + 10, 460, rgb(0x8a5a3a), rgb(0x4a3a34), 20);
    SceneParts::houseRow(c, horizon + 8, 1700, 2300, 0.5, {rgb(0xc84a3a), rgb(0xe8e0d0)}, {rgb(0x3a3a44)}, QColor(), 0.0, 0.0);
    c.tree(1620, horizon + 10, 200, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    c.tree(2420, horizon + 10, 240, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    c.haze(horizon - 60, horizon + 40, rgb(0xe8f0f4), 0.0, 0.4);
    // Drawn after the haze so the blooms stay crisp. The stripe of 260 repeats the value given to
    // stripeField; changing just one would set tulips on the green gaps.
    tulips(c, QRectF(0, horizon + 20, W, H - horizon - 20), vanish, colours, 260, 9000);
    // Follows the tulips, which are scattered without regard to the path, so that it covers those
    // in its way.
    SceneParts::path(c, QPointF(1280, 1640), 420, QPointF(1280, horizon), 10, rgb(0xd8c8a8), 0);
    c.vignette(0.18, rgb(0x102030));
}

void SceneRecipes::wisteriaLane(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    c.linear(QRectF(0, 0, W, H), {{0, rgb(0xc8e0f0)}, {0.55, rgb(0xe8eef0)}, {1.0, rgb(0xa8c890)}});
    for (int i = 0; i < 16; ++i)
        c.tree(c.rng().range(-100, W + 100), 1020, c.rng().range(300, 500), rgb(0x5a5048),
               {rgb(0x8aa888), rgb(0xa8c4a0), rgb(0xc8dcc0)});
    c.haze(600, 1060, rgb(0xeef2f0), 0.2, 0.5);
    const QPolygonF ground = c.smoothLine(-20, W + 20, 1040, 10, 600);
    c.fillUnderGradient(ground, rgb(0x9ac07a), rgb(0x5a8a44), 1030, H);
    SceneParts::path(c, QPointF(1280, 1640), 1300, QPointF(1280, 1040), 140, rgb(0xd8ccb8), 0);
    // Arches receding down the lane, each hung with wisteria.
    for (int k = 5; k >= 0; --k) {
        // Runs from 1 at the farthest arch to 0 at the nearest, as nearer arches must be painted
        // over farther ones. Scale goes from 1 / 4.2, about 0.24, to 1, which moves the feet from
        // y = 1173 to 1600 and the half width from 214 to 900. All sizes below use the same scale,
        // so the arches agree in perspective.
        const double t = k / 5.0;
        const double scale = 1.0 / (1.0 + t * 3.2);
        const double baseY = 1040 + 560 * scale;
        const double half = 900 * scale;
        const double height = 1250 * scale;
        const QColor wood = mix(rgb(0x4a3428), rgb(0xa8a498), t * 0.7);
        p.setBrush(wood);
        p.drawRect(QRectF(1280 - half - 20 * scale, baseY - height, 40 * scale, height));
        p.drawRect(QRectF(1280 + half - 20 * scale, baseY - height, 40 * scale, height));
        p.drawRect(QRectF(1280 - half - 80 * scale, baseY - height - 40 * scale, 2 * half + 160 * scale, 40 * scale));
        // Leaves along the beam, then the flower trusses hanging below it.
        for (double x = 1280 - half - 90 * scale; x < 1280 + half + 90 * scale; x += 60 * scale) {
            p.setBrush(mix(rgb(0x4a6a3a), rgb(0x7a9a5a), c.rng().unit()));
            p.drawEllipse(QPointF(x + c.rng().range(-20, 20) * scale, baseY - height - 20 * scale + c.rng().range(-25, 25) * scale),
                          c.rng().range(40, 70) * scale, c.rng().range(26, 44) * scale);
        }
        for (int n = 0; n < 60; ++n) {
            const double x = 1280 - half - 60 * scale + c.rng().unit() * (2 * half + 120 * scale);
            // Trusses belong to their own arch's pass, so the next arch forward can hide them.
            // Length is scaled too, which leaves distant trusses with fewer florets.
            wisteriaCluster(c, QPointF(x, baseY - height), c.rng().range(180, 420) * scale);
        }
        for (const int side : {-1, 1})
            for (int n = 0; n < 6; ++n)
                wisteriaCluster(c, QPointF(1280 + side * half + c.rng().range(-40, 40) * scale,
                                           baseY - height + c.rng().range(0, 0.4) * height),
                                c.rng().range(120, 240) * scale);
    }
    c.flowers(QRectF(0, 1300, W, 300), {rgb(0xb89ae0), rgb(0xe0d0f8)}, 260, 3, 9);
    c.vignette(0.25, rgb(0x201830));
}

void SceneRecipes::flowerpotPorch(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    // Clapboard wall.
    p.fillRect(QRectF(0, 0, W, 1200), rgb(0xdfe8ec));
    // Each board edge is a dark line with a light one under it. The last edge, at 1196, runs below
    // the wall's end at 1200 and is covered when the floor is painted.
    for (double y = 0; y < 1200; y += 46) {
        p.fillRect(QRectF(0, y, W, 6), rgb(0xb8c8d0));
        p.fillRect(QRectF(0, y + 6, W, 4), rgb(0xeef4f6));
    }
    // Door and windows with shutters.
    p.setBrush(rgb(0x2f6a6a));
    p.drawRect(QRectF(1120, 420, 320, 780));
    p.setBrush(rgb(0x255858));
    p.drawRect(QRectF(1160, 760, 240, 180));
    p.drawRect(QRectF(1160, 970, 240, 190));
    c.darkWindow(QRectF(1170, 470, 220, 250), rgb(0xf4f4f0), rgb(0x8ab0c8));
    p.setBrush(rgb(0xd9b25a));
    p.drawEllipse(QPointF(1400, 860), 14, 14);
    p.setBrush(rgb(0xf4f4f0));
    p.drawRect(QRectF(1090, 390, 380, 34));
    for (const double wx : {360.0, 1800.0}) {
        const QRectF wr(wx, 420, 400, 420);
        c.darkWindow(wr, rgb(0xf4f4f0), rgb(0x8ab0c8));
        p.setBrush(rgb(0x2f6a6a));
        // The shutters stand 20 clear of the 400 wide window on either side; the offsets -130 and
        // +420 come from that width and must change with it.
        p.drawRect(QRectF(wx - 130, 410, 110, 440));
        p.drawRect(QRectF(wx + 420, 410, 110, 440));
        p.setBrush(rgb(0x8a5a3a));
        p.drawRect(QRectF(wx - 20, 850, 440, 70));
        c.flowers(QRectF(wx - 10, 800, 420, 60), {rgb(0xe0302a), rgb(0xf8f4ee), rgb(0xf070a0)}, 70, 8, 14);
    }
    // Porch roof shadow and posts.
    c.linear(QRectF(0, 0, W, 300), {{0, alpha(QColor(0, 0, 0), 0.35)}, {1, alpha(QColor(0, 0, 0), 0)}});
    // The beam, and the posts further down, come after the roof shadow so that they stay bright
    // while the wall, door and windows are darkened.
    p.fillRect(QRectF(0, 0, W, 60), rgb(0xf4f4f0));
    SceneParts::floorboards(c, QRectF(0, 1200, W, H - 1200), rgb(0xa88060), 1280);
    // The posts end at 1300, 100 below the back edge of the floor, so they have to be drawn after
    // the boards to stand on them.
    for (const double px : {120.0, 2440.0}) {
        p.setBrush(rgb(0xf4f4f0));
        p.drawRect(QRectF(px - 40, 0, 80, 1300));
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRect(QRectF(px + 10, 0, 30, 1300));
    }
    // A hanging basket.
    p.setPen(QPen(rgb(0x5a4a3a), 4));
    p.drawLine(QPointF(760, 60), QPointF(700, 260));
    p.drawLine(QPointF(760, 60), QPointF(820, 260));
    // Needed before the pots: pot() leaves the pen alone and would outline its body and rim with
    // the basket's cord colour.
    p.setPen(Qt::NoPen);
    pot(c, QPointF(760, 300), 110, rgb(0xe04aa0));
    // Pots on the porch floor, biggest in front.
    pot(c, QPointF(880, 1260), 170, rgb(0xe0302a));
    pot(c, QPointF(1040, 1230), 120, rgb(0xf8d040));
    pot(c, QPointF(1560, 1240), 140, rgb(0xf070a0));
    pot(c, QPointF(1720, 1270), 190, rgb(0x9a5ac8));
    pot(c, QPointF(400, 1460), 240, rgb(0xf8f4ee));
    pot(c, QPointF(2150, 1480), 260, rgb(0xe0502a));
    // A bench and a watering can.
    p.setBrush(rgb(0x8a5a3a));
    p.drawRect(QRectF(1900, 1000, 460, 30));
    p.drawRect(QRectF(1900, 900, 460, 24));
    p.drawRect(QRectF(1920, 1030, 24, 170));
    p.drawRect(QRectF(2316, 1030, 24, 170));
    p.setBrush(rgb(0x5a8aa8));
    p.drawRoundedRect(QRectF(1240, 1280, 150, 120), 20, 20);
    p.setPen(QPen(rgb(0x5a8aa8), 14));
    p.drawLine(QPointF(1380, 1320), QPointF(1470, 1250));
    p.setPen(Qt::NoPen);
    c.glow(QPointF(600, 200), 1400, rgb(0xfff0c8), 0.15);
    c.vignette(0.25, rgb(0x202a30));
}

void SceneRecipes::pondWindmill(Canvas& c)
{
    const double W = c.w(), H = c.h();
    const double water = 1060;
    c.linear(QRectF(0, 0, W, water), {{0, rgb(0x5a9ae0)}, {0.6, rgb(0xb8dcf4)}, {1.0, rgb(0xf0f4ec)}});
    c.cloud(QPointF(500, 280), 480, 100, rgb(0xffffff), rgb(0xd8e4f2));
    c.cloud(QPointF(2000, 360), 560, 110, rgb(0xffffff), rgb(0xd8e4f2));
    const QPolygonF far = c.smoothLine(-20, W + 20, 960, 40, 800);
    c.fillUnder(far, rgb(0x8ab878));
    for (int i = 0; i < 8; ++i)
        c.tree(c.rng().range(0, W), 960, c.rng().range(120, 200), rgb(0x4a3a2a), {rgb(0x5a8a4a), rgb(0x7aa85a), rgb(0xa8c878)});
    c.haze(800, 1000, rgb(0xe8f0ec), 0.0, 0.4);
    const QPolygonF bank = c.smoothLine(-20, W + 20, 1050, 30, 500);
    c.fillUnder(bank, rgb(0x7aa85a));
    SceneParts::windmill(c, 1500, 1040, 780, rgb(0xd8c8b0), rgb(0x5a4038), 28);
    c.tree(1950, 1050, 420, rgb(0x4a3a2a), {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    c.flowers(QRectF(0, 1000, W, 50), {rgb(0xe0302a), rgb(0xf8d040), rgb(0xf070a0)}, 300, 2, 5);
    // Takes effect on what is already painted, so the windmill, tree, bank and flowers must come
    // first; the glints and reeds follow because they belong on top of the water.
    c.reflect(water, H, rgb(0x3a7a8a), 0.15, 0.5, 6);
    c.shimmer(QRectF(0, water + 10, W, 400), rgb(0xffffff), 90, 0.3);
    // The two reed beds leave x from 900 to 2000 open, keeping the water below the windmill at x =
    // 1500 in view.
    c.reeds(0, 900, 1560, 90, 160, 380, rgb(0x4a7a3a));
    c.reeds(2000, W, 1580, 60, 160, 360, rgb(0x4a7a3a));
    c.vignette(0.18, rgb(0x102030));
}

void SceneRecipes::wildflowerBrook(Canvas& c)
{
    QPainter& p = c.p();
    const double W = c.w(), H = c.h();
    const double horizon = 900;
    c.linear(QRectF(0, 0, W, horizon + 40), {{0, rgb(0x6aa8e0)}, {0.7, rgb(0xc8e4f0)}, {1.0, rgb(0xf4f4e8)}});
    c.softClouds(QRectF(0, 150, W, 300), 8, rgb(0xffffff), 0.6);
    const QPolygonF far = c.ridge(-20, W + 20, horizon, 200, 700, 3, 0.2);
    c.fillUnder(far, rgb(0x9ab8a8));
    c.haze(700, horizon + 20, rgb(0xe8f0ec), 0.0, 0.5);
    const QPolygonF h1 = c.smoothLine(-20, W + 20, 1000, 120, 700);
    c.fillUnderGradient(h1, rgb(0x9ac878), rgb(0x6a9a54), 900, 1200);
    for (int i = 0; i < 7; ++i)
        c.tree(c.rng().range(0, W), 1000 + c.rng().range(-20, 30), c.rng().range(180, 300), rgb(0x4a3a2a),
               {rgb(0x3f6a34), rgb(0x5a8a42), rgb(0x8ab058)});
    const QPolygonF h2 = c.smoothLine(-20, W + 20, 1120, 50, 600);
    c.fillUnderGradient(h2, rgb(0x8ac068), rgb(0x4a8a3a), 1080, H);
    // The brook: a widening ribbon from the hills to the front.
    QPainterPath brook;
    const QPointF farPt(1500, 1080);
    brook.moveTo(farPt.x() - 20, farPt.y());
    // Left bank going down, then along the bottom and back up the right bank, whose control points
    // therefore come in reverse order of height. The ribbon widens from 40 at the far end to 800,
    // and ends 20 below the canvas so the outline's closing edge stays out of sight.
    brook.cubicTo(1100, 1180, 1800, 1330, 900, H + 20);
    brook.lineTo(1700, H + 20);
    brook.cubicTo(2200, 1330, 1200, 1180, farPt.x() + 20, farPt.y());
    brook.closeSubpath();
    QLinearGradient water(QPointF(0, farPt.y()), QPointF(0, H));
    water.setColorAt(0, rgb(0xc8e4f4));
    water.setColorAt(1, rgb(0x4a8ab8));
    p.setBrush(water);
    p.drawPath(brook);
    p.save();
    // Glints are scattered over a plain rectangle, and the clip keeps them inside the curved
    // banks. The restore that follows lifts it; otherwise the rocks, grass and flowers would be
    // cut to the brook as well.
    p.setClipPath(brook);
    c.shimmer(QRectF(800, 1080, 1500, 540), rgb(0xffffff), 160, 0.55);
    p.restore();
    p.setPen(QPen(alpha(rgb(0x3a5a3a), 0.5), 6));
    // The outline reuses the same path, so a remaining gradient brush would fill the water again
    // and hide the glints.
    p.setBrush(Qt::NoBrush);
    p.drawPath(brook);
    p.setPen(Qt::NoPen);
    SceneParts::rock(c, QPointF(1020, 1500), 160, 70, rgb(0x8a8a84));
    SceneParts::rock(c, QPointF(1690, 1420), 120, 50, rgb(0x8a8a84));
    SceneParts::rock(c, QPointF(1560, 1250), 60, 26, rgb(0x8a8a84));
    // Grass and flowers are laid in separate left and right areas, which leaves the middle of the
    // brook and its rocks uncovered.
    c.grass(QRectF(0, 1200, 950, 400), rgb(0x5a9a3a), 700, 30, 120);
    c.grass(QRectF(1800, 1200, 760, 400), rgb(0x5a9a3a), 600, 30, 120);
    c.flowers(QRectF(0, 1120, 1000, 480), {rgb(0xffffff), rgb(0xffd840), rgb(0x8a7ae0), rgb(0xf070a0)}, 500, 3, 15);
    c.flowers(QRectF(1750, 1120, 810, 480), {rgb(0xffffff), rgb(0xffd840), rgb(0x8a7ae0), rgb(0xf070a0)}, 420, 3, 15);
    c.vignette(0.2, rgb(0x102018));
}
