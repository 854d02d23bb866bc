/*
 * Paints the parts that interiors and outdoor scenes are built from, from walls, fire and
 * furniture to houses, bridges and paving, straight onto the Canvas painter. Each part is built
 * back to front, so a later shape hides the joins of earlier ones and the order of calls is part
 * of the picture. Painter changes sit between save() and restore(), but many shapes are filled
 * without choosing a pen, so the painter must arrive with none or they gain outlines. Variation
 * comes from the one generator held by the canvas: adding, removing or reordering a draw changes
 * everything drawn after it.
 */
#include "SceneParts.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Evaluates the quadratic Bezier curve that QPainterPath::quadTo draws, so points placed with it
// lie exactly on such a path. At t = 0.5 the result is a/4 + ctrl/2 + b/4, which means the curve
// rises or drops only half as far as its control point.
QPointF quadPoint(QPointF a, QPointF ctrl, QPointF b, double t)
{
    const double u = 1.0 - t;
    return a * (u * u) + ctrl * (2 * u * t) + b * (t * t);
}

} // namespace

// ---------------------------------------------------------------- rooms

void SceneParts::woodWall(Canvas& c, const QRectF& r, const QColor& base, double plank, bool vertical)
{
    QPainter& p = c.p();
    p.save();
    // The last board usually runs past the far edge, and the clip trims it. With an extent of 1000
    // and planks of 150, seven boards are laid and the seventh would end at 1050.
    p.setClipRect(r);
    p.fillRect(r, base);
    const double extent = vertical ? r.width() : r.height();
    int i = 0;
    // The step is the plank width, so plank must be above zero or the loop never ends.
    for (double s = 0; s < extent; s += plank, ++i) {
        // Odd and even boards lean towards opposite tones, and the random amount keeps the
        // alternation from looking regular.
        const QColor tone = mix(base, i % 2 ? darker(base, 0.12) : lighter(base, 0.06), c.rng().unit());
        const QRectF board = vertical ? QRectF(r.left() + s, r.top(), plank, r.height())
                                      : QRectF(r.left(), r.top() + s, r.width(), plank);
        p.fillRect(board, tone);
        // A dark strip 3 units wide on the leading edge of each board forms the seam to the board
        // before it.
        p.fillRect(vertical ? QRectF(board.left(), board.top(), 3, board.height())
                            : QRectF(board.left(), board.top(), board.width(), 3),
                   darker(base, 0.45));
        // A little grain.
        p.setPen(QPen(alpha(darker(base, 0.3), 0.35), 1.5));
        for (int g = 0; g < 3; ++g) {
            // Grain starts between 20% and 90% of the board width, which keeps it off the seam:
            // for a plank of 100, from 20 to 90. The far end of the line then drifts by a few
            // units so that the grain is not parallel to the edges.
            const double off = c.rng().range(0.2, 0.9) * plank;
            if (vertical)
                p.drawLine(QPointF(board.left() + off, r.top()), QPointF(board.left() + off + c.rng().range(-8, 8), r.bottom()));
            else
                p.drawLine(QPointF(r.left(), board.top() + off), QPointF(r.right(), board.top() + off + c.rng().range(-4, 4)));
        }
        // The next board is a plain fill, but the pen has to be cleared before any later shape
        // that would be stroked with the grain colour.
        p.setPen(Qt::NoPen);
    }
    p.restore();
}

void SceneParts::wallpaper(Canvas& c, const QRectF& r, const QColor& base, const QColor& stripe)
{
    QPainter& p = c.p();
    p.save();
    p.fillRect(r, base);
    // The pattern repeats every 90 units: a stripe 26 wide at the start and a thin one 6 wide at
    // offset 40.
    for (double x = r.left(); x < r.right(); x += 90) {
        p.fillRect(QRectF(x, r.top(), 26, r.height()), stripe);
        // The thin stripe takes 70% of the opacity of the stripe colour itself, so a translucent
        // stripe keeps its proportions: 0.5 becomes 0.35.
        p.fillRect(QRectF(x + 40, r.top(), 6, r.height()), alpha(stripe, stripe.alphaF() * 0.7));
    }
    p.restore();
}

// Fakes perspective with two sets of lines. The board seams converge towards vanishX, and the
// cross lines crowd together towards the top of the rectangle, where the floor is furthest away
// and also darkest.
void SceneParts::floorboards(Canvas& c, const QRectF& r, const QColor& base, double vanishX)
{
    QPainter& p = c.p();
    p.save();
    p.setClipRect(r);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, darker(base, 0.35));
    g.setColorAt(1, base);
    p.fillRect(r, g);
    p.setPen(QPen(alpha(darker(base, 0.55), 0.8), 3));
    // Seams start 5000 units either side of vanishX so that the floor is still covered when that
    // point lies far to one side. The clip removes the surplus.
    for (double x = vanishX - 5000; x < vanishX + 5000; x += 150) {
        const QPointF bottom(x, r.bottom());
        // Distances from vanishX shrink to 32% at the top edge, so seams 150 apart at the bottom
        // are 48 apart at the top. The lines would only meet some way above the rectangle.
        const QPointF top(vanishX + (x - vanishX) * 0.32, r.top());
        p.drawLine(bottom, top);
    }
    p.setPen(QPen(alpha(darker(base, 0.55), 0.5), 2));
    for (double t = 0.1; t < 1.0; t += 0.16) {
        // Squaring t widens the gaps towards the viewer: t = 0.1, 0.26 and 0.42 give about 1%, 7%
        // and 18% of the height, and the last line, at t = 0.9, lies at 81%.
        const double y = r.top() + r.height() * t * t;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.restore();
}

// Builds the rings by stacking filled ellipses, each covering the middle of the one before. The
// inner band is what remains visible between the border ellipse inset by 20% of the width and the
// base ellipse inset by 23%.
void SceneParts::rug(Canvas& c, const QRectF& r, const QColor& base, const QColor& border)
{
    QPainter& p = c.p();
    p.save();
    p.setBrush(alpha(QColor(0, 0, 0), 0.3));
    p.drawEllipse(r.translated(0, r.height() * 0.05));
    p.setBrush(border);
    p.drawEllipse(r);
    p.setBrush(base);
    p.drawEllipse(r.adjusted(r.width() * 0.05, r.height() * 0.08, -r.width() * 0.05, -r.height() * 0.08));
    p.setBrush(alpha(border, 0.8));
    p.drawEllipse(r.adjusted(r.width() * 0.2, r.height() * 0.25, -r.width() * 0.2, -r.height() * 0.25));
    p.setBrush(base);
    p.drawEllipse(r.adjusted(r.width() * 0.23, r.height() * 0.3, -r.width() * 0.23, -r.height() * 0.3));
    p.restore();
}

// Layers a warm glow, two crossed logs, four sets of flames and loose embers. The strength
// argument scales only the two glows; flame size and colours do not depend on it.
void SceneParts::fire(Canvas& c, const QRectF& r, double strength)
{
    QPainter& p = c.p();
    // The glows come first so that the logs and flames are painted over them and keep their full
    // colour.
    c.glow(QPointF(r.center().x(), r.bottom() - r.height() * 0.3), r.width() * 2.6, rgb(0xff8a2a), 0.35 * strength);
    c.glow(QPointF(r.center().x(), r.bottom() - r.height() * 0.3), r.width() * 0.9, rgb(0xffc060), 0.5 * strength);
    p.save();
    // Logs.
    p.setBrush(rgb(0x3a2214));
    // The inner save() confines the translate and rotate to the logs, since the flames below use
    // absolute coordinates.
    p.save();
    p.translate(r.center().x(), r.bottom() - r.height() * 0.08);
    p.rotate(-8);
    p.drawRoundedRect(QRectF(-r.width() * 0.45, -r.height() * 0.07, r.width() * 0.9, r.height() * 0.14), 12, 12);
    // Rotations add up: turning by 16 after -8 leaves the second log at +8 degrees, crossing the
    // first.
    p.rotate(16);
    p.setBrush(rgb(0x4a2c18));
    p.drawRoundedRect(QRectF(-r.width() * 0.42, -r.height() * 0.06, r.width() * 0.84, r.height() * 0.12), 12, 12);
    p.restore();
    const QList<QColor> layers{rgb(0xb3301a), rgb(0xec6a1f), rgb(0xffa931), rgb(0xffe49a)};
    for (int layer = 0; layer < layers.size(); ++layer) {
        // Each layer is smaller and brighter than the one beneath: the factor runs 1.0, 0.8, 0.6,
        // 0.4 while the tongues go from six down to three, so the palest colour ends up in the
        // core.
        const double shrink = 1.0 - layer * 0.2;
        QPainterPath flames;
        // Neighbouring tongues overlap within one path. The default odd-even rule would punch
        // holes where two of them cross; the winding rule fills them as one mass.
        flames.setFillRule(Qt::WindingFill);
        const int tongues = 6 - layer;
        for (int t = 0; t < tongues; ++t) {
            // Tongues are spaced evenly about the centre: with six, t minus 2.5 runs from -2.5 to
            // 2.5. The jitter of 10 is in absolute units, so it shows more in a small fire.
            const double cx = r.center().x() + (t - (tongues - 1) / 2.0) * r.width() * 0.14 * shrink
                              + c.rng().range(-10, 10);
            const double hw = r.width() * c.rng().range(0.1, 0.17) * shrink;
            const double base = r.bottom() - r.height() * 0.1;
            // Outer tongues are shorter. In a layer of six the outermost is 2.5 places from the
            // middle, and 1 - 2.5 / 6 * 0.8 leaves it about 67% of the height a central one could
            // reach.
            const double top = base - r.height() * shrink * c.rng().range(0.45, 0.95)
                               * (1.0 - std::abs(t - (tongues - 1) / 2.0) / tongues * 0.8);
            const double lean = c.rng().range(-0.3, 0.3) * hw;
            // Each tongue is its own closed subpath: up the left side to a tip shifted by lean,
            // then down the right side to the same base line.
            flames.moveTo(cx - hw, base);
            flames.cubicTo(cx - hw * 1.1, base - (base - top) * 0.45, cx + lean - hw * 0.2, top + (base - top) * 0.3,
                           cx + lean, top);
            flames.cubicTo(cx + lean + hw * 0.3, top + (base - top) * 0.35, cx + hw * 1.1, base - (base - top) * 0.4,
                           cx + hw, base);
            flames.closeSubpath();
        }
        p.setBrush(layers[layer]);
        p.drawPath(flames);
    }
    // Embers.
    for (int i = 0; i < 18; ++i) {
        // Embers can rise to 1.4 times the height of the rectangle, so they leave its top unless
        // the caller has set a clip.
        const QPointF e(r.center().x() + c.rng().range(-0.4, 0.4) * r.width(),
                        r.bottom() - r.height() * c.rng().range(0.3, 1.4));
        p.setBrush(alpha(rgb(0xffc06a), c.rng().range(0.4, 0.9)));
        const double er = c.rng().range(1.5, 3.5);
        p.drawEllipse(e, er, er);
    }
    p.restore();
}

// Paints the masonry, cuts the look of an arched opening into it, calls fire() inside that opening
// and finally lays the shelf and hearth over the edges. The clip changes between these stages, so
// their order cannot be swapped freely.
void SceneParts::fireplace(Canvas& c, const QRectF& r, const QColor& stone, const QColor& mantel)
{
    QPainter& p = c.p();
    p.save();
    // Stone breast.
    p.setClipRect(r);
    p.fillRect(r, darker(stone, 0.35));
    const double rowH = r.height() / 14;
    int row = 0;
    for (double y = r.top(); y < r.bottom(); y += rowH, ++row) {
        // Odd rows begin 0.8 of a row height further left, which breaks up the vertical joints.
        // Stones that stick out on either side are trimmed by the clip.
        double x = r.left() - (row % 2) * rowH * 0.8;
        while (x < r.right()) {
            // Stone widths are random, so a row is filled until it passes the right edge, not by a
            // fixed count.
            const double sw = rowH * c.rng().range(1.2, 2.2);
            p.setBrush(mix(stone, c.rng().chance(0.5) ? lighter(stone, 0.2) : darker(stone, 0.2), c.rng().unit()));
            p.drawRoundedRect(QRectF(x + 3, y + 3, sw - 6, rowH - 6), rowH * 0.25, rowH * 0.25);
            x += sw;
        }
    }
    // Clipping must be off from here because the shelf and hearth are wider than r. It also
    // suspends any clip set by the caller until restore().
    p.setClipping(false);
    // Opening.
    const QRectF open(r.center().x() - r.width() * 0.3, r.top() + r.height() * 0.48, r.width() * 0.6,
                      r.height() * 0.52);
    QPainterPath hole;
    hole.moveTo(open.bottomLeft());
    hole.lineTo(open.left(), open.top() + open.height() * 0.25);
    // The control point lies 12% of the opening's height above its top, but the curve reaches only
    // halfway there, so the crown of the arch stays about 6.5% below the top of the rectangle.
    hole.quadTo(open.center().x(), open.top() - open.height() * 0.12, open.right(), open.top() + open.height() * 0.25);
    hole.lineTo(open.bottomRight());
    hole.closeSubpath();
    QLinearGradient inner(open.topLeft(), open.bottomLeft());
    inner.setColorAt(0, rgb(0x0d0806));
    inner.setColorAt(1, rgb(0x3a1a0c));
    p.setBrush(inner);
    p.drawPath(hole);
    // The fire rectangle is 80% of the opening's height and embers climb to 1.4 times that, or
    // 1.12 openings, so without this clip sparks would land on the stonework. The clip survives
    // the call because fire() balances its own save() and restore().
    p.setClipPath(hole);
    SceneParts::fire(c, QRectF(open.left() + open.width() * 0.18, open.top() + open.height() * 0.2,
                               open.width() * 0.64, open.height() * 0.8),
                     1.0);
    p.setClipping(false);
    // Mantel shelf and hearth slab.
    p.setBrush(mantel);
    // The shelf overhangs the chimney breast by 6% of its width on each side, and the hearth slab
    // below by 10%.
    p.drawRect(QRectF(r.left() - r.width() * 0.06, r.top() + r.height() * 0.36, r.width() * 1.12, r.height() * 0.05));
    p.setBrush(darker(mantel, 0.3));
    p.drawRect(QRectF(r.left() - r.width() * 0.06, r.top() + r.height() * 0.41, r.width() * 1.12, r.height() * 0.015));
    p.setBrush(darker(stone, 0.15));
    p.drawRect(QRectF(r.left() - r.width() * 0.1, r.bottom() - 4, r.width() * 1.2, r.height() * 0.05));
    p.restore();
}

// Fills a dark recess shelf by shelf with books of random size, then draws each board over the
// feet of its row. A positive darkness lays a black veil over the finished piece, books and wood
// alike.
void SceneParts::bookshelf(Canvas& c, const QRectF& r, const QColor& wood, int shelves, double darkness)
{
    static const QList<QColor> spines{rgb(0x7a2e2a), rgb(0x2f4f3a), rgb(0x2c3e63), rgb(0x9a6b2a), rgb(0x5a3a5e),
                                      rgb(0x8a7a5a), rgb(0x3f5d6b), rgb(0x6b2f1f), rgb(0xb08a4a), rgb(0x44552f)};
    QPainter& p = c.p();
    p.save();
    p.setBrush(wood);
    p.drawRect(r);
    const double side = r.width() * 0.04;
    const QRectF inner = r.adjusted(side, side, -side, -side);
    p.setBrush(darker(wood, 0.6));
    p.drawRect(inner);
    // The recess is divided evenly, so book sizes follow from the shelf count: a shelf height of
    // 200 gives books 20 to 40 wide and 124 to 180 tall.
    const double shelfH = inner.height() / shelves;
    for (int s = 0; s < shelves; ++s) {
        const double bottom = inner.top() + shelfH * (s + 1);
        double x = inner.left() + 4;
        while (x < inner.right() - 20) {
            const double bw = shelfH * c.rng().range(0.1, 0.2);
            const double bh = shelfH * c.rng().range(0.62, 0.9);
            // A book that would touch the right side ends the row instead of being cut, which
            // leaves a small gap there.
            if (x + bw > inner.right() - 4)
                break;
            // About one try in twenty leaves a gap two book widths wide. The size draws have
            // already been used by then, so a gap consumes random numbers too.
            if (c.rng().chance(0.05)) {
                x += bw * 2;
                continue;
            }
            // between() includes both ends, hence size - 1 as the upper bound.
            const QColor col = spines[c.rng().between(0, int(spines.size()) - 1)];
            p.setBrush(col);
            if (c.rng().chance(0.06)) {
                p.save();
                // The origin moves to the book's lower left corner so that it tilts about its foot
                // and stays standing on the board.
                p.translate(x, bottom - side * 0.6);
                p.rotate(-18);
                p.drawRect(QRectF(0, -bh, bw, bh));
                p.restore();
                x += bw + bh * 0.32;
                continue;
            }
            const QRectF book(x, bottom - side * 0.6 - bh, bw, bh);
            p.drawRect(book);
            p.setBrush(alpha(lighter(col, 0.45), 0.7));
            p.drawRect(QRectF(book.left(), book.top() + bh * 0.12, bw, bh * 0.04));
            p.drawRect(QRectF(book.left(), book.bottom() - bh * 0.16, bw, bh * 0.03));
            p.setBrush(QColor(0, 0, 0, 60));
            p.drawRect(QRectF(book.right() - bw * 0.2, book.top(), bw * 0.2, bh));
            x += bw + 1;
        }
        p.setBrush(wood);
        // Drawn after the books so that its top edge, at the same height as their feet, closes the
        // row cleanly. The board spans the full outer width, covering the side panels as well.
        p.drawRect(QRectF(r.left(), bottom - side * 0.6, r.width(), side * 0.9));
        p.setBrush(darker(wood, 0.3));
        p.drawRect(QRectF(r.left(), bottom + side * 0.3, r.width(), side * 0.2));
    }
    if (darkness > 0)
        p.fillRect(r, alpha(QColor(0, 0, 0), darkness));
    p.restore();
}

// base is the middle of the chair's footprint on the floor, and everything is measured upwards
// from it in fractions of size. The order is shadow, legs, back, seat, arms and arm pads, so the
// arms cover the ends of the seat.
void SceneParts::armchair(Canvas& c, QPointF base, double size, const QColor& fabric)
{
    QPainter& p = c.p();
    p.save();
    const double w = size, h = size * 1.05;
    const QColor dark = darker(fabric, 0.3);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(base.x() - w * 0.6, base.y() - h * 0.05, w * 1.2, h * 0.12));
    p.setBrush(rgb(0x2a1a10));
    p.drawRect(QRectF(base.x() - w * 0.42, base.y() - h * 0.1, w * 0.06, h * 0.1));
    p.drawRect(QRectF(base.x() + w * 0.36, base.y() - h * 0.1, w * 0.06, h * 0.1));
    p.setBrush(dark);
    // The darker back is slightly larger than the fabric panel that follows, and what stays
    // visible around the panel reads as the rim.
    p.drawRoundedRect(QRectF(base.x() - w * 0.42, base.y() - h, w * 0.84, h * 0.75), w * 0.18, w * 0.18);
    p.setBrush(fabric);
    p.drawRoundedRect(QRectF(base.x() - w * 0.36, base.y() - h * 0.94, w * 0.72, h * 0.6), w * 0.14, w * 0.14);
    p.setBrush(fabric);
    p.drawRoundedRect(QRectF(base.x() - w * 0.45, base.y() - h * 0.38, w * 0.9, h * 0.3), w * 0.08, w * 0.08);
    p.setBrush(dark);
    p.drawRoundedRect(QRectF(base.x() - w * 0.56, base.y() - h * 0.55, w * 0.22, h * 0.48), w * 0.1, w * 0.1);
    p.drawRoundedRect(QRectF(base.x() + w * 0.34, base.y() - h * 0.55, w * 0.22, h * 0.48), w * 0.1, w * 0.1);
    p.setBrush(fabric);
    p.drawRoundedRect(QRectF(base.x() - w * 0.56, base.y() - h * 0.58, w * 0.2, h * 0.12), w * 0.06, w * 0.06);
    p.drawRoundedRect(QRectF(base.x() + w * 0.36, base.y() - h * 0.58, w * 0.2, h * 0.12), w * 0.06, w * 0.06);
    p.restore();
}

// Sets a tree into a pot and scatters lights and baubles over it inside a triangle that widens
// downwards, then puts a star on the tip. x is the middle of the trunk and baseY the floor.
void SceneParts::christmasTree(Canvas& c, double x, double baseY, double height)
{
    QPainter& p = c.p();
    p.save();
    p.setBrush(rgb(0x7a4a2a));
    p.drawRect(QRectF(x - height * 0.09, baseY - height * 0.09, height * 0.18, height * 0.09));
    c.pine(x, baseY - height * 0.06, height * 0.94, rgb(0x1f5238), QColor(), 0.62);
    static const QList<QColor> bulbs{rgb(0xffd36b), rgb(0xff7a5a), rgb(0x8fd0ff), rgb(0xfff0c0), rgb(0xff9ad0)};
    const double top = baseY - height;
    for (int i = 0; i < 70; ++i) {
        // The tree widens in proportion to t, so a plain uniform t would crowd the lights near the
        // tip. The square root favours lower positions and spreads them evenly over the triangle.
        const double t = std::sqrt(c.rng().range(0.02, 1.0));
        const double y = top + height * 0.1 + t * height * 0.75;
        // Half the width available at this height. It uses the same 0.62 that is passed to pine(),
        // and the extra 0.85 keeps the lights inside the outline; the two should change together.
        const double half = height * 0.62 * 0.5 * t * 0.85;
        const QPointF b(x + c.rng().range(-half, half), y);
        const QColor col = bulbs[c.rng().between(0, int(bulbs.size()) - 1)];
        // The glow goes under the bulb, which keeps the bulb itself crisp.
        c.glow(b, 22, col, 0.45);
        p.setBrush(lighter(col, 0.4));
        p.drawEllipse(b, 4.5, 4.5);
    }
    for (int i = 0; i < 18; ++i) {
        // The lower bound of 0.1 makes t at least about 0.32, so the larger baubles stay away from
        // the narrow tip.
        const double t = std::sqrt(c.rng().range(0.1, 1.0));
        const double y = top + height * 0.15 + t * height * 0.7;
        const double half = height * 0.3 * t * 0.8;
        const QPointF b(x + c.rng().range(-half, half), y);
        const QColor col = c.rng().chance(0.5) ? rgb(0xc8302c) : rgb(0xd9a834);
        p.setBrush(col);
        p.drawEllipse(b, height * 0.018, height * 0.018);
        p.setBrush(alpha(rgb(0xffffff), 0.6));
        // A small pale dot, shifted up and to the left, serves as the highlight.
        p.drawEllipse(b + QPointF(-height * 0.006, -height * 0.006), height * 0.005, height * 0.005);
    }
    // The star.
    const QPointF s(x, top - height * 0.02);
    c.glow(s, height * 0.25, rgb(0xffd870), 0.6);
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        // Ten corners at steps of 36 degrees, starting at -90. Since y grows downwards, that puts
        // the first one straight up.
        const double a = -kPi / 2 + k * kPi / 5;
        // Even corners are points and odd ones notches at 42% of the radius. For a height of 1000
        // the radii are 45 and 18.9.
        const double rr = (k % 2 ? 0.42 : 1.0) * height * 0.045;
        star << s + QPointF(std::cos(a) * rr, std::sin(a) * rr);
    }
    p.setBrush(rgb(0xffe27a));
    p.drawPolygon(star);
    p.restore();
}

// r is the box alone: the two loops of the bow rise above it by 20% of its height. The side shade
// is painted before the ribbon, so the ribbon keeps an even colour.
void SceneParts::present(Canvas& c, const QRectF& r, const QColor& paper, const QColor& ribbon)
{
    QPainter& p = c.p();
    p.save();
    p.setBrush(paper);
    p.drawRect(r);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRect(QRectF(r.left() + r.width() * 0.65, r.top(), r.width() * 0.35, r.height()));
    p.setBrush(ribbon);
    p.drawRect(QRectF(r.center().x() - r.width() * 0.07, r.top(), r.width() * 0.14, r.height()));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.14));
    p.drawEllipse(QRectF(r.center().x() - r.width() * 0.3, r.top() - r.height() * 0.2, r.width() * 0.28, r.height() * 0.22));
    p.drawEllipse(QRectF(r.center().x() + r.width() * 0.02, r.top() - r.height() * 0.2, r.width() * 0.28, r.height() * 0.22));
    p.restore();
}

void SceneParts::mug(Canvas& c, QPointF base, double size, const QColor& color)
{
    QPainter& p = c.p();
    p.save();
    p.setPen(QPen(color, size * 0.12));
    p.setBrush(Qt::NoBrush);
    // The handle is a whole ring centred beyond the right edge of the cup. The body, drawn next,
    // hides its inner part and leaves a loop outside.
    p.drawEllipse(QPointF(base.x() + size * 0.5, base.y() - size * 0.5), size * 0.22, size * 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(base.x() - size * 0.4, base.y() - size, size * 0.8, size), size * 0.12, size * 0.12);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(base.x() + size * 0.1, base.y() - size, size * 0.3, size));
    p.restore();
    // Steam comes after restore() and starts just above the rim, at 1.1 times the size, so it lies
    // over whatever is behind the mug.
    c.smoke(QPointF(base.x(), base.y() - size * 1.1), size * 2.2, rgb(0xffffff), 0.25);
}

void SceneParts::candle(Canvas& c, QPointF base, double size)
{
    QPainter& p = c.p();
    // The glow is centred near the flame, which spans 1.02 to 1.32 sizes above the base, and goes
    // first so the wax and flame stay bright on top.
    c.glow(QPointF(base.x(), base.y() - size * 1.15), size * 3.5, rgb(0xffb050), 0.45);
    p.save();
    p.setBrush(rgb(0xf2e6cf));
    p.drawRect(QRectF(base.x() - size * 0.18, base.y() - size, size * 0.36, size));
    p.setBrush(rgb(0xffd27a));
    p.drawEllipse(QRectF(base.x() - size * 0.08, base.y() - size * 1.32, size * 0.16, size * 0.3));
    p.restore();
}

// Draws only the frame, bars and sill around an existing view: the glass area is left unpainted
// between the bars, so the scene outside has to be on the canvas already.
void SceneParts::windowFrame(Canvas& c, const QRectF& glass, const QColor& wood, int panesX, int panesY,
                             bool arched)
{
    QPainter& p = c.p();
    p.save();
    const double fw = glass.width() * 0.06;
    QPainterPath outer, inner;
    if (arched) {
        const double r = glass.width() / 2;
        inner.moveTo(glass.bottomLeft());
        // This line has to end where the arc begins, at half a width below the top, or the path
        // gains a slanted edge. An arched window therefore needs a glass height of at least half
        // its width.
        inner.lineTo(glass.left(), glass.top() + r);
        // Qt measures arc angles counterclockwise from the right. Starting at 180 and sweeping
        // -180 goes from the left side over the top to the right.
        inner.arcTo(QRectF(glass.left(), glass.top(), glass.width(), 2 * r), 180, -180);
        inner.lineTo(glass.bottomRight());
        inner.closeSubpath();
        const QRectF o = glass.adjusted(-fw, -fw, fw, fw);
        const double ro = o.width() / 2;
        outer.moveTo(o.bottomLeft());
        outer.lineTo(o.left(), o.top() + ro);
        outer.arcTo(QRectF(o.left(), o.top(), o.width(), 2 * ro), 180, -180);
        outer.lineTo(o.bottomRight());
        outer.closeSubpath();
    } else {
        inner.addRect(glass);
        outer.addRect(glass.adjusted(-fw, -fw, fw, fw));
    }
    p.setBrush(wood);
    // Subtracting the glass shape leaves a ring of wood, which is what keeps the view behind it
    // untouched.
    p.drawPath(outer.subtracted(inner));
    // Bars are drawn across the full rectangle, and this clip makes them stop at the curve of an
    // arched window.
    p.setClipPath(inner);
    p.setPen(QPen(wood, fw * 0.45));
    // Starting at 1 gives one bar fewer than panes: three panes get bars at one third and two
    // thirds, and a single pane gets none.
    for (int i = 1; i < panesX; ++i) {
        const double x = glass.left() + glass.width() * i / panesX;
        p.drawLine(QPointF(x, glass.top()), QPointF(x, glass.bottom()));
    }
    for (int i = 1; i < panesY; ++i) {
        const double y = glass.top() + glass.height() * i / panesY;
        p.drawLine(QPointF(glass.left(), y), QPointF(glass.right(), y));
    }
    // The sill reaches beyond the glass on both sides and below it, so the clip has to go before
    // it is drawn.
    p.setClipping(false);
    p.setPen(Qt::NoPen);
    p.setBrush(lighter(wood, 0.12));
    p.drawRect(QRectF(glass.left() - fw * 1.6, glass.bottom() + fw * 0.6, glass.width() + fw * 3.2, fw * 0.9));
    p.setBrush(darker(wood, 0.35));
    p.drawRect(QRectF(glass.left() - fw * 1.6, glass.bottom() + fw * 1.5, glass.width() + fw * 3.2, fw * 0.3));
    p.restore();
}

void SceneParts::garland(Canvas& c, QPointF from, QPointF to, double sag, bool lights)
{
    QPainter& p = c.p();
    // sag moves the control point, not the curve. With both ends at y = 100 and a sag of 80 the
    // control lies at 180 and the garland hangs to 140. The lower of two uneven ends is the
    // reference.
    const QPointF ctrl((from.x() + to.x()) / 2, std::max(from.y(), to.y()) + sag);
    const int steps = int(QLineF(from, to).length() / 6);
    p.save();
    for (int i = 0; i <= steps; ++i) {
        const QPointF pt = quadPoint(from, ctrl, to, double(i) / steps);
        p.setBrush(mix(rgb(0x1d4a2c), rgb(0x3a7a48), c.rng().unit()));
        // Blobs of radius 11 are set about 6 units apart along the straight distance, so they
        // overlap into a continuous strand even with the jitter.
        p.drawEllipse(pt + QPointF(c.rng().range(-6, 6), c.rng().range(-6, 6)), 11, 11);
    }
    if (lights) {
        for (int i = 1; i < steps; i += 7) {
            const QPointF pt = quadPoint(from, ctrl, to, double(i) / steps) + QPointF(0, 6);
            // i runs 1, 8, 15 and so on, so i / 7 counts the lights as 0, 1, 2 and the three
            // colours repeat in a fixed order.
            const QColor col = (i / 7) % 3 == 0 ? rgb(0xff6a50) : ((i / 7) % 3 == 1 ? rgb(0xffd060) : rgb(0xfff2c0));
            c.glow(pt, 26, col, 0.5);
            p.setBrush(lighter(col, 0.3));
            p.drawEllipse(pt, 4.5, 4.5);
        }
    }
    p.restore();
}

// Hangs the lights on a curve with the same control point rule as garland(), so sag is again twice
// the real drop between level ends.
void SceneParts::stringLights(Canvas& c, QPointF from, QPointF to, double sag, int bulbs)
{
    QPainter& p = c.p();
    const QPointF ctrl((from.x() + to.x()) / 2, std::max(from.y(), to.y()) + sag);
    QPainterPath wire;
    wire.moveTo(from);
    wire.quadTo(ctrl, to);
    p.save();
    p.setPen(QPen(alpha(rgb(0x101418), 0.8), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wire);
    p.setPen(Qt::NoPen);
    // The span is divided into as many gaps as bulbs says, and no light sits on either end: a
    // value of 10 gives nine lights.
    for (int i = 1; i < bulbs; ++i) {
        // The lights follow the wire because quadPoint() evaluates the same curve, moved down by 5
        // so that they hang below it.
        const QPointF pt = quadPoint(from, ctrl, to, double(i) / bulbs) + QPointF(0, 5);
        c.glow(pt, 30, rgb(0xffc870), 0.5);
        p.setBrush(rgb(0xfff0c8));
        p.drawEllipse(pt, 4, 5);
    }
    p.restore();
}

// ---------------------------------------------------------------- outdoors

void SceneParts::stoneBridge(Canvas& c, double x0, double x1, double deckY, double archBottom,
                             const QColor& stone, const QColor& snow)
{
    QPainter& p = c.p();
    const double span = x1 - x0;
    const double mid = (x0 + x1) / 2;
    const double parapet = span * 0.045;
    const double hump = span * 0.05;
    QPainterPath body;
    body.moveTo(x0, archBottom + 20);
    body.lineTo(x0, deckY - parapet);
    // The control point is raised by twice the hump so that the curve rises by exactly one. For a
    // span of 1000 the ends are 45 above the deck and the middle is 95.
    body.quadTo(mid, deckY - parapet - hump * 2, x1, deckY - parapet);
    body.lineTo(x1, archBottom + 20);
    body.closeSubpath();
    const double archR = span * 0.3;
    const double archTop = deckY + span * 0.06 - hump;
    QPainterPath arch;
    // The ellipse is centred on archBottom, so its upper half forms the arch and its lower half
    // also opens the 20 units of wall below that level.
    arch.addEllipse(QRectF(mid - archR, archTop, archR * 2, (archBottom - archTop) * 2));
    const QPainterPath bridge = body.subtracted(arch);

    p.save();
    p.setClipPath(bridge);
    p.fillRect(bridge.boundingRect(), darker(stone, 0.3));
    const double rowH = span * 0.028;
    int row = 0;
    // Rows start above the highest point the curve could reach and run to the foot of the wall.
    // The clip trims the stones to the hump and keeps them out of the arch.
    for (double y = deckY - parapet - hump * 2 - rowH; y < archBottom + 20; y += rowH, ++row) {
        double x = x0 - (row % 2) * rowH;
        while (x < x1) {
            const double sw = rowH * c.rng().range(1.4, 2.4);
            const double shade = (y - deckY) / (archBottom - deckY);
            p.setBrush(darker(mix(stone, c.rng().chance(0.5) ? lighter(stone, 0.15) : darker(stone, 0.15), c.rng().unit()),
                              std::clamp(shade * 0.3, 0.0, 0.3)));
            p.drawRoundedRect(QRectF(x + 2, y + 2, sw - 4, rowH - 4), rowH * 0.2, rowH * 0.2);
            x += sw;
        }
    }
    // Voussoirs around the arch.
    p.setPen(QPen(darker(stone, 0.45), 3));
    for (int k = 0; k <= 16; ++k) {
        // Angles from pi to two pi have a negative sine, which is upwards on screen. Step 0 is the
        // left springing, step 8 the crown and step 16 the right one.
        const double a = kPi + kPi * k / 16.0;
        const QPointF centre(mid, archBottom);
        const double ry = archBottom - archTop;
        const QPointF in = centre + QPointF(std::cos(a) * archR, std::sin(a) * ry);
        // The outer end lies 1.6 row heights beyond the arch on both axes, so the joints keep
        // fanning out when the ellipse is not a circle.
        const QPointF out = centre + QPointF(std::cos(a) * (archR + rowH * 1.6), std::sin(a) * (ry + rowH * 1.6));
        p.drawLine(in, out);
    }
    p.setPen(Qt::NoPen);
    QLinearGradient dim(QPointF(0, deckY), QPointF(0, archBottom + 20));
    // Shading is laid over the finished stones while the bridge clip is still active, so the view
    // through the arch is not dimmed.
    dim.setColorAt(0, QColor(0, 0, 0, 0));
    dim.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(bridge.boundingRect(), dim);
    p.setClipping(false);
    // Snow along the parapet.
    if (snow.isValid()) {
        QPainterPath cap;
        cap.moveTo(x0 - 10, deckY - parapet + 4);
        // The upper edge uses a control point 22 higher than the parapet's, which makes the snow
        // 11 units thicker in the middle.
        cap.quadTo(mid, deckY - parapet - hump * 2 - 22, x1 + 10, deckY - parapet + 4);
        const int drips = 14;
        // The lower edge is walked from right to left, continuing from where the upper curve
        // ended. Going the other way would make the outline cross itself.
        for (int i = drips; i >= 0; --i) {
            const double t = double(i) / drips;
            const QPointF pt = quadPoint(QPointF(x0 - 10, deckY - parapet + 4), QPointF(mid, deckY - parapet - hump * 2),
                                         QPointF(x1 + 10, deckY - parapet + 4), t);
            // Random drip lengths are drawn only when there is snow, so switching snow off also
            // changes everything that later uses the same generator.
            cap.lineTo(pt + QPointF(0, c.rng().range(8, 20)));
        }
        cap.closeSubpath();
        p.setBrush(snow);
        p.drawPath(cap);
    }
    p.restore();
}

// Fills the stretch from x0 with random houses and leaves their drawing to the canvas. walls and
// roofs must each hold at least one colour, and scale must be positive for the loop to advance.
void SceneParts::houseRow(Canvas& c, double baseY, double x0, double x1, double scale, const QList<QColor>& walls,
                          const QList<QColor>& roofs, const QColor& snow, double litChance, double glow)
{
    double x = x0;
    // Only the left edge is tested, so the last house may reach past x1 by up to 270 * scale.
    while (x < x1) {
        const double w = c.rng().range(170, 270) * scale;
        const double h = c.rng().range(120, 200) * scale;
        House hs;
        hs.body = QRectF(x, baseY - h, w, h);
        // The roof height follows the width of the house, so wide houses get taller roofs and the
        // slopes stay alike.
        hs.roof = c.rng().range(0.45, 0.7) * w;
        hs.overhang = 12 * scale;
        hs.wall = walls[c.rng().between(0, int(walls.size()) - 1)];
        hs.roofColor = roofs[c.rng().between(0, int(roofs.size()) - 1)];
        hs.snow = snow;
        // Window counts follow from the size: the wider half of the range gets three columns, and
        // heights above 170 of the possible 120 to 200 get a second row. Both limits are scaled to
        // match the random sizes.
        hs.windows = w > 220 * scale ? 3 : 2;
        hs.rows = h > 170 * scale ? 2 : 1;
        hs.lit = c.rng().chance(litChance);
        hs.door = c.rng().chance(0.6);
        hs.chimney = c.rng().chance(0.7);
        hs.glowStrength = glow;
        c.house(hs);
        x += w + c.rng().range(25, 70) * scale;
    }
}

// x is the right edge of the tower, with the nave extending to the right. From ground to the top
// of the cross it is 605 * scale: 330 for the tower, 230 for the spire and 45 for the cross.
void SceneParts::church(Canvas& c, double x, double baseY, double scale, const QColor& wall, const QColor& roof,
                        const QColor& snow)
{
    QPainter& p = c.p();
    House nave;
    // The nave starts 20 * scale inside the tower, which is painted afterwards and hides the join.
    nave.body = QRectF(x - 20 * scale, baseY - 170 * scale, 300 * scale, 170 * scale);
    nave.roof = 120 * scale;
    nave.wall = wall;
    nave.roofColor = roof;
    nave.snow = snow;
    nave.windows = 3;
    nave.door = false;
    nave.chimney = false;
    c.house(nave);
    const QRectF tower(x - 110 * scale, baseY - 330 * scale, 110 * scale, 330 * scale);
    p.save();
    p.setBrush(wall);
    p.drawRect(tower);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(QRectF(tower.left() + tower.width() * 0.6, tower.top(), tower.width() * 0.4, tower.height()));
    p.restore();
    c.litWindow(QRectF(tower.center().x() - 18 * scale, tower.top() + 40 * scale, 36 * scale, 60 * scale), darker(wall, 0.5), 0.9, false);
    c.glow(QPointF(tower.center().x(), tower.top() + 150 * scale), 30 * scale, rgb(0xfff0d0), 0.5);
    p.save();
    p.setBrush(rgb(0xf3ead2));
    p.drawEllipse(QPointF(tower.center().x(), tower.top() + 150 * scale), 24 * scale, 24 * scale);
    p.setPen(QPen(rgb(0x2a2420), 3 * scale));
    // The long hand points up and the short one to the right, so the clock shows three.
    p.drawLine(QPointF(tower.center().x(), tower.top() + 150 * scale), QPointF(tower.center().x(), tower.top() + 134 * scale));
    p.drawLine(QPointF(tower.center().x(), tower.top() + 150 * scale), QPointF(tower.center().x() + 12 * scale, tower.top() + 150 * scale));
    p.setPen(Qt::NoPen);
    QPolygonF spire;
    // The spire overhangs the tower by 10 * scale on each side and starts 4 units below its top,
    // so no gap shows between them.
    spire << QPointF(tower.left() - 10 * scale, tower.top() + 4) << QPointF(tower.center().x(), tower.top() - 230 * scale)
          << QPointF(tower.right() + 10 * scale, tower.top() + 4);
    p.setBrush(roof);
    p.drawPolygon(spire);
    p.setBrush(QColor(0, 0, 0, 50));
    QPolygonF half;
    half << QPointF(tower.center().x(), tower.top() - 230 * scale) << QPointF(tower.right() + 10 * scale, tower.top() + 4)
         << QPointF(tower.center().x(), tower.top() + 4);
    p.drawPolygon(half);
    if (snow.isValid()) {
        p.setBrush(snow);
        QPolygonF cap;
        // Snow lies on the left slope only; the right half carries the shade painted just above.
        cap << QPointF(tower.left() - 10 * scale, tower.top() + 4) << QPointF(tower.center().x() - 30 * scale, tower.top() - 160 * scale)
            << QPointF(tower.center().x() - 12 * scale, tower.top() - 120 * scale)
            << QPointF(tower.center().x() - 8 * scale, tower.top() - 40 * scale) << QPointF(tower.left() + 20 * scale, tower.top() + 8);
        p.drawPolygon(cap);
    }
    p.setPen(QPen(rgb(0xd9b25a), 4 * scale));
    p.drawLine(QPointF(tower.center().x(), tower.top() - 230 * scale), QPointF(tower.center().x(), tower.top() - 275 * scale));
    p.drawLine(QPointF(tower.center().x() - 12 * scale, tower.top() - 258 * scale),
               QPointF(tower.center().x() + 12 * scale, tower.top() - 258 * scale));
    p.restore();
}

void SceneParts::fence(Canvas& c, double x0, double x1, double baseY, double height, const QColor& wood,
                       const QColor& snow)
{
    QPainter& p = c.p();
    p.save();
    const double step = height * 1.4;
    p.setBrush(wood);
    p.drawRect(QRectF(x0, baseY - height * 0.75, x1 - x0, height * 0.1));
    p.drawRect(QRectF(x0, baseY - height * 0.35, x1 - x0, height * 0.1));
    // Posts stand 1.4 heights apart starting at x0, so the last may fall short of x1: a height of
    // 100 over 500 units gives posts at 0, 140, 280 and 420.
    for (double x = x0; x <= x1; x += step) {
        // Shifts the whole post sideways without tilting it. The snow cap below uses the same
        // value so that it stays on its post.
        const double lean = c.rng().range(-3, 3);
        p.setBrush(wood);
        p.drawRect(QRectF(x - height * 0.06 + lean, baseY - height, height * 0.12, height));
        if (snow.isValid()) {
            p.setBrush(snow);
            p.drawRoundedRect(QRectF(x - height * 0.1 + lean, baseY - height - height * 0.08, height * 0.2, height * 0.12),
                              height * 0.05, height * 0.05);
        }
    }
    if (snow.isValid()) {
        p.setBrush(snow);
        p.drawRoundedRect(QRectF(x0, baseY - height * 0.79, x1 - x0, height * 0.06), 3, 3);
    }
    p.restore();
}

// All proportions derive from length. The hull reaches from 0.1 above centre to 0.06 below it, and
// with a sail the mast rises to 0.9, so a boat needs much more room above its centre than below.
void SceneParts::boat(Canvas& c, QPointF centre, double length, const QColor& hull, bool sail)
{
    QPainter& p = c.p();
    p.save();
    QPainterPath body;
    body.moveTo(centre.x() - length / 2, centre.y() - length * 0.08);
    body.lineTo(centre.x() + length / 2, centre.y() - length * 0.1);
    body.quadTo(centre.x() + length * 0.38, centre.y() + length * 0.06, centre.x() + length * 0.2, centre.y() + length * 0.06);
    body.lineTo(centre.x() - length * 0.32, centre.y() + length * 0.06);
    body.quadTo(centre.x() - length * 0.45, centre.y() + length * 0.02, centre.x() - length / 2, centre.y() - length * 0.08);
    p.setBrush(hull);
    p.drawPath(body);
    p.setBrush(lighter(hull, 0.3));
    p.drawRect(QRectF(centre.x() - length * 0.48, centre.y() - length * 0.095, length * 0.96, length * 0.025));
    if (sail) {
        p.setBrush(darker(hull, 0.4));
        // The mast ends at 0.08 above the centre, inside the band of the gunwale, so it appears to
        // stand in the hull. The two sails leave a narrow gap on either side of it.
        p.drawRect(QRectF(centre.x() - length * 0.01, centre.y() - length * 0.9, length * 0.02, length * 0.82));
        QPolygonF s;
        s << QPointF(centre.x() + length * 0.03, centre.y() - length * 0.88)
          << QPointF(centre.x() + length * 0.38, centre.y() - length * 0.16) << QPointF(centre.x() + length * 0.03, centre.y() - length * 0.16);
        p.setBrush(rgb(0xf4efe4));
        p.drawPolygon(s);
        QPolygonF jib;
        jib << QPointF(centre.x() - length * 0.03, centre.y() - length * 0.8)
            << QPointF(centre.x() - length * 0.03, centre.y() - length * 0.16) << QPointF(centre.x() - length * 0.3, centre.y() - length * 0.16);
        p.setBrush(rgb(0xe6dccb));
        p.drawPolygon(jib);
    }
    p.restore();
}

// Stacks a tapered tower, cap and four sails. bladeAngle is in degrees, clockwise on screen, and
// the picture repeats every 90. Sails reach up to 1.38 times height above the ground, so the mill
// needs space above its nominal size.
void SceneParts::windmill(Canvas& c, double x, double baseY, double height, const QColor& body, const QColor& roof,
                          double bladeAngle)
{
    QPainter& p = c.p();
    p.save();
    const double bw = height * 0.36, tw = height * 0.2;
    QPolygonF tower;
    tower << QPointF(x - bw / 2, baseY) << QPointF(x - tw / 2, baseY - height * 0.72) << QPointF(x + tw / 2, baseY - height * 0.72)
          << QPointF(x + bw / 2, baseY);
    p.setBrush(body);
    p.drawPolygon(tower);
    QPolygonF shade;
    shade << QPointF(x + bw * 0.1, baseY) << QPointF(x + tw * 0.06, baseY - height * 0.72) << QPointF(x + tw / 2, baseY - height * 0.72)
          << QPointF(x + bw / 2, baseY);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawPolygon(shade);
    p.setBrush(darker(roof, 0.2));
    p.drawRect(QRectF(x - bw * 0.54, baseY - height * 0.3, bw * 1.08, height * 0.03));
    p.setBrush(rgb(0x5a3a24));
    p.drawRoundedRect(QRectF(x - height * 0.045, baseY - height * 0.16, height * 0.09, height * 0.16), height * 0.04, height * 0.04);
    c.darkWindow(QRectF(x - height * 0.03, baseY - height * 0.52, height * 0.06, height * 0.08), darker(body, 0.4), rgb(0x3a4a5a), false);
    QPainterPath cap;
    // The cap begins at 0.70 of the height while the tower ends at 0.72, and the overlap hides the
    // seam.
    cap.moveTo(x - tw * 0.7, baseY - height * 0.7);
    cap.quadTo(x, baseY - height * 0.95, x + tw * 0.7, baseY - height * 0.7);
    cap.closeSubpath();
    p.setBrush(roof);
    p.drawPath(cap);
    const QPointF hub(x, baseY - height * 0.78);
    // With the origin on the hub, every blade can be drawn with the same coordinates and turned
    // into place. It stays there until restore(), so anything in tower coordinates has to come
    // before this.
    p.translate(hub);
    p.rotate(bladeAngle);
    for (int k = 0; k < 4; ++k) {
        p.setBrush(darker(roof, 0.35));
        // A blade points down at angle zero. It is 0.6 of the height long and the hub is at 0.78,
        // so the tips clear the ground by 0.18.
        p.drawRect(QRectF(-height * 0.012, 0, height * 0.024, height * 0.6));
        p.setPen(QPen(lighter(body, 0.1), height * 0.006));
        p.setBrush(alpha(lighter(body, 0.2), 0.85));
        const QRectF sail(height * 0.015, height * 0.12, height * 0.11, height * 0.46);
        p.drawRect(sail);
        p.setPen(QPen(darker(roof, 0.35), height * 0.005));
        for (int i = 1; i < 6; ++i)
            p.drawLine(QPointF(sail.left(), sail.top() + sail.height() * i / 6), QPointF(sail.right(), sail.top() + sail.height() * i / 6));
        p.drawLine(QPointF(sail.center().x(), sail.top()), QPointF(sail.center().x(), sail.bottom()));
        // Without this the next blade's spar would be outlined with the lattice pen, as would the
        // hub after the last one.
        p.setPen(Qt::NoPen);
        p.rotate(90);
    }
    p.setBrush(darker(roof, 0.5));
    p.drawEllipse(QPointF(0, 0), height * 0.03, height * 0.03);
    p.restore();
}

void SceneParts::rock(Canvas& c, QPointF base, double width, double height, const QColor& color, const QColor& snow)
{
    QPainter& p = c.p();
    p.save();
    QPainterPath r;
    r.moveTo(base.x() - width / 2, base.y());
    r.cubicTo(base.x() - width * 0.55, base.y() - height * 0.7, base.x() - width * 0.2, base.y() - height * 1.05,
              base.x() + width * 0.05, base.y() - height);
    r.cubicTo(base.x() + width * 0.35, base.y() - height * 0.95, base.x() + width * 0.58, base.y() - height * 0.5,
              base.x() + width / 2, base.y());
    r.closeSubpath();
    p.setBrush(color);
    p.drawPath(r);
    // Shade and snow are plain ellipses larger than the part they cover. Clipping them to the
    // outline gives both the rock's own contour.
    p.setClipPath(r);
    p.setBrush(alpha(darker(color, 0.4), 0.6));
    p.drawEllipse(QRectF(base.x() + width * 0.05, base.y() - height * 0.9, width * 0.7, height * 1.4));
    if (snow.isValid()) {
        p.setBrush(snow);
        // Snow covers the ellipse from 1.15 down to 0.55 of the height, set to the left, and goes
        // over the shade so that it stays bright.
        p.drawEllipse(QRectF(base.x() - width * 0.6, base.y() - height * 1.15, width * 1.1, height * 0.6));
    }
    p.restore();
}

// Builds the road as one closed shape: up the left edge from near to far, across, and back down
// the right edge. bend moves the control points sideways, so the middle of the road shifts by half
// of it.
void SceneParts::path(Canvas& c, QPointF nearPt, double nearWidth, QPointF farPt, double farWidth,
                      const QColor& color, double bend)
{
    QPainter& p = c.p();
    QPainterPath road;
    const QPointF ctrl((nearPt.x() + farPt.x()) / 2 + bend, (nearPt.y() + farPt.y()) / 2);
    road.moveTo(nearPt.x() - nearWidth / 2, nearPt.y());
    // The offset is the average of the two half widths, so the road narrows smoothly: 400 near and
    // 40 far give 110, between 200 and 20.
    road.quadTo(ctrl.x() - (nearWidth + farWidth) / 4, ctrl.y(), farPt.x() - farWidth / 2, farPt.y());
    road.lineTo(farPt.x() + farWidth / 2, farPt.y());
    road.quadTo(ctrl.x() + (nearWidth + farWidth) / 4, ctrl.y(), nearPt.x() + nearWidth / 2, nearPt.y());
    road.closeSubpath();
    // The colour fades along y from the far end to the near one, so distant ground takes on a
    // little blue grey.
    QLinearGradient g(QPointF(0, farPt.y()), QPointF(0, nearPt.y()));
    g.setColorAt(0, mix(color, rgb(0x8090a0), 0.2));
    g.setColorAt(1, color);
    p.save();
    p.setBrush(g);
    p.drawPath(road);
    p.restore();
}

// Lays rows that grow towards the viewer, over a dark ground that shows through as joints.
// horizonY should not lie below the top of r: far enough below, the row height would turn negative
// and the loop would stop advancing.
void SceneParts::cobbles(Canvas& c, const QRectF& r, const QColor& base, double horizonY)
{
    QPainter& p = c.p();
    p.save();
    p.setClipRect(r);
    p.fillRect(r, darker(base, 0.45));
    double y = r.top();
    int row = 0;
    while (y < r.bottom()) {
        const double depth = (y - horizonY) / (r.bottom() - horizonY);
        // Rows are 6 high at the horizon and approach 52 at the bottom edge; halfway between they
        // are 29, with stones about 49 wide.
        const double rowH = 6 + 46 * depth;
        const double stoneW = rowH * 1.7;
        // Odd rows are shifted by half a stone so that the joints do not line up, and the clip
        // trims the overhang on both sides.
        double x = r.left() - (row % 2) * stoneW * 0.5;
        while (x < r.right()) {
            const double sw = stoneW * c.rng().range(0.8, 1.2);
            p.setBrush(mix(base, c.rng().chance(0.5) ? lighter(base, 0.14) : darker(base, 0.2), c.rng().unit()));
            p.drawRoundedRect(QRectF(x + rowH * 0.08, y + rowH * 0.08, sw - rowH * 0.16, rowH * 0.84), rowH * 0.3, rowH * 0.3);
            x += sw;
        }
        y += rowH;
        ++row;
    }
    p.restore();
}
