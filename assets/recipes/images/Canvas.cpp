/*
 * Paints landscape pictures from layered shapes, gradients and noise. A canvas keeps one image,
 * one painter open on it and one seeded random generator; calls paint at once, so scenes are built
 * from back to front. Random choices are taken from the generator in sequence, so adding, removing
 * or reordering a call changes what later calls draw. Blurry effects go through soft(), which
 * paints on a small layer and enlarges it. Methods that change pen, brush or clip restore them, so
 * the next call starts without a pen. reflect() mirrors what is already painted, and finish()
 * closes the painter and hands out the picture.
 */
#include "Canvas.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Joins circles into one path, so a cluster is filled in one go without seams. Both lists must
// have the same length, since radii is read with the index of centres.
QPainterPath blobPath(const QList<QPointF>& centres, const QList<double>& radii)
{
    QPainterPath path;
    // With the default odd-even rule, areas where two circles overlap would become holes.
    path.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < centres.size(); ++i)
        path.addEllipse(centres[i], radii[i], radii[i]);
    return path;
}

// The picture with `pad` copies of its first and last column added at the
// left and right.
QImage extendedSideways(const QImage& image, int pad)
{
    // An image 100 wide with pad 3 becomes 106 wide, with the original starting at column 3. The
    // new pixels are uninitialised until the draws below have covered them all.
    QImage out(image.width() + 2 * pad, image.height(), image.format());
    QPainter p(&out);
    // Source mode replaces pixels instead of blending, so the uninitialised content cannot show
    // through translucent pixels.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(pad, 0, image);
    const QImage left = image.copy(0, 0, 1, image.height());
    const QImage right = image.copy(image.width() - 1, 0, 1, image.height());
    for (int i = 0; i < pad; ++i) {
        p.drawImage(i, 0, left);
        p.drawImage(pad + image.width() + i, 0, right);
    }
    return out;
}

} // namespace

// Starts from opaque black and opens the painter, so drawing can begin at once. The seed fixes the
// random sequence used by later calls.
Canvas::Canvas(int width, int height, quint64 seed)
    : m_image(width, height, QImage::Format_ARGB32_Premultiplied)
    , m_rng(seed)
{
    m_image.fill(Qt::black);
    restart();
}

// Opens the painter on m_image with the settings the drawing methods count on: smooth edges,
// smooth image scaling and no pen. An active painter is ended first because begin() fails on one.
// Beginning resets the state, so the hints and the pen have to be set again each time.
void Canvas::restart()
{
    if (m_painter.isActive())
        m_painter.end();
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setPen(Qt::NoPen);
}

// Ends painting before the pixels are converted, and drops the alpha channel. Drawing calls have
// no effect after this unless restart() opens the painter again.
QImage Canvas::finish()
{
    m_painter.end();
    return m_image.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------- skies and light

void Canvas::linear(const QRectF& r, const QList<Stop>& stops)
{
    // The gradient runs straight down the left edge, so colours change with height only. Stop
    // positions count from 0 at the top of r to 1 at its bottom.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    for (const Stop& s : stops)
        g.setColorAt(s.at, s.color);
    m_painter.fillRect(r, g);
}

// A round glow is an oval one in a square box; a radius of zero or less therefore draws nothing.
void Canvas::glow(QPointF c, double radius, const QColor& color, double strength, bool additive)
{
    ovalGlow(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), color, strength, additive);
}

// Fills the ellipse inside r with light that falls off quickly at first and then slowly to nothing
// at the rim. An opaque colour at strength 0.4 has alpha 0.4 in the centre, 0.22 at 22% of the way
// out and 0.072 halfway.
void Canvas::ovalGlow(const QRectF& r, const QColor& color, double strength, bool additive)
{
    // An empty box would give the brush a transform that cannot be inverted.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QRadialGradient g(QPointF(0, 0), 1.0);
    g.setColorAt(0.0, alpha(color, color.alphaF() * strength));
    g.setColorAt(0.22, alpha(color, color.alphaF() * strength * 0.55));
    g.setColorAt(0.5, alpha(color, color.alphaF() * strength * 0.18));
    g.setColorAt(1.0, alpha(color, 0));
    QBrush brush(g);
    // The gradient is defined on a unit circle. The scale applies first and the translation
    // second, so the circle is stretched to the half width and half height of r and then moved to
    // its centre. This is how a radial gradient becomes oval.
    brush.setTransform(QTransform::fromTranslate(r.center().x(), r.center().y())
                           .scale(r.width() / 2, r.height() / 2));
    m_painter.save();
    // Plus mode adds light to what is below, so overlapping glows get brighter instead of covering
    // each other.
    if (additive)
        m_painter.setCompositionMode(QPainter::CompositionMode_Plus);
    m_painter.setBrush(brush);
    m_painter.drawEllipse(r);
    m_painter.restore();
}

// Scatters stars over the region, smaller y being denser and brighter. A random 0.5 gives t =
// 0.33, so that star sits a third of the way down with 74% of the full brightness.
void Canvas::stars(const QRectF& region, int count, double brightness)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const double x = region.left() + m_rng.unit() * region.width();
        // More stars high up, fewer towards the horizon.
        const double t = std::pow(m_rng.unit(), 1.6);
        const double y = region.top() + t * region.height();
        const double fade = 1.0 - t * 0.8;
        const double size = m_rng.chance(0.06) ? m_rng.range(1.8, 2.8) : m_rng.range(0.7, 1.6);
        const double a = brightness * fade * m_rng.range(0.35, 1.0);
        // The second chance is tried only when the first fails: 20% of stars are warm, 30% of the
        // remaining 80%, or 24%, are bluish, and 56% are white.
        const QColor tint = m_rng.chance(0.2) ? rgb(0xffe9c4) : (m_rng.chance(0.3) ? rgb(0xcfe0ff) : rgb(0xffffff));
        m_painter.setBrush(alpha(tint, a));
        m_painter.drawEllipse(QPointF(x, y), size, size);
        // Ordinary stars end at 1.6, so a halo goes only to the 6% of large ones, and there only
        // to those above 1.9.
        if (size > 1.9)
            glow(QPointF(x, y), size * 7, tint, a * 0.35);
    }
    m_painter.restore();
}

// Two glows, a wide faint one and a tight stronger one, are laid down before the disc so that the
// disc covers their bright centres.
void Canvas::moon(QPointF c, double r, const QColor& color, double glowStrength)
{
    glow(c, r * 9, color, 0.22 * glowStrength);
    glow(c, r * 2.6, color, 0.35 * glowStrength);
    m_painter.save();
    // The light centre sits up and to the left, which makes the flat disc look round. The part of
    // the rim farthest from it lies 1.42 r away, beyond the gradient's 1.3 r, and stays plain
    // color.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, lighter(color, 0.5));
    g.setColorAt(1, color);
    m_painter.setBrush(g);
    m_painter.drawEllipse(c, r, r);
    // Three faint darker ovals stand for the markings; they lie inside the disc, so no clip is
    // needed.
    m_painter.setBrush(alpha(darker(color, 0.25), 0.18));
    m_painter.drawEllipse(c + QPointF(r * 0.25, -r * 0.2), r * 0.28, r * 0.24);
    m_painter.drawEllipse(c + QPointF(-r * 0.3, r * 0.3), r * 0.2, r * 0.18);
    m_painter.drawEllipse(c + QPointF(r * 0.1, r * 0.45), r * 0.12, r * 0.1);
    m_painter.restore();
}

// Works like moon() with a wider halo in its own colour and a flat disc without markings.
void Canvas::sun(QPointF c, double r, const QColor& core, const QColor& halo, double glowStrength)
{
    glow(c, r * 14, halo, 0.35 * glowStrength);
    glow(c, r * 4, halo, 0.5 * glowStrength);
    m_painter.save();
    m_painter.setBrush(core);
    m_painter.drawEllipse(c, r, r);
    m_painter.restore();
}

// Builds a heaped cloud as one outline: a row of circles is merged with a rounded slab and cut
// flat at the bottom. The result is filled once, so one top-to-bottom gradient runs across all
// lobes.
void Canvas::cloud(QPointF c, double width, double height, const QColor& top, const QColor& bottom)
{
    QList<QPointF> centres;
    QList<double> radii;
    const int lobes = 5 + m_rng.between(0, 3);
    for (int i = 0; i < lobes; ++i) {
        const double t = (i + 0.5) / lobes;
        // The sine makes the middle lobes the largest. With five lobes, the first has t = 0.1 and
        // a radius of about 0.52 of the height, the middle one 0.9, before the random factor.
        const double bump = std::sin(t * kPi);
        const double r = height * (0.35 + 0.55 * bump) * m_rng.range(0.8, 1.15);
        // Each circle reaches a tenth of its radius below the cloud's base line. With height 100
        // and r 90 the circle ends at c.y + 59, and the cut below trims it at c.y + 50.
        centres << QPointF(c.x() - width / 2 + t * width, c.y() + height * 0.5 - r * 0.9);
        radii << r;
    }
    QPainterPath path = blobPath(centres, radii);
    QPainterPath base;
    base.addRoundedRect(QRectF(c.x() - width / 2 - height * 0.2, c.y(), width + height * 0.4, height * 0.5),
                        height * 0.25, height * 0.25);
    path = path.united(base);
    QPainterPath cut;
    // The cut is wide and tall enough for the lobes; its bottom edge, at c.y plus half the height,
    // is what gives the cloud a flat underside.
    cut.addRect(QRectF(c.x() - width, c.y() - height * 3, width * 2, height * 3.5));
    path = path.intersected(cut);
    QLinearGradient g(QPointF(0, c.y() - height), QPointF(0, c.y() + height * 0.5));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    m_painter.save();
    m_painter.setBrush(g);
    m_painter.drawPath(path);
    m_painter.restore();
}

// Scatters wide, flat, blurred ovals. Their centres fall inside the region, so the ovals
// themselves can reach past its edges by half their size.
void Canvas::softClouds(const QRectF& region, int count, const QColor& color, double opacity)
{
    // The positions are settled before soft() runs, so the drawing callback only paints and takes
    // no random numbers.
    QList<QRectF> puffs;
    for (int i = 0; i < count; ++i) {
        const double cw = m_rng.range(300, 900);
        const double ch = cw * m_rng.range(0.12, 0.25);
        puffs << QRectF(region.left() + m_rng.unit() * region.width() - cw / 2,
                        region.top() + m_rng.unit() * region.height() - ch / 2, cw, ch);
    }
    soft(4, opacity, QPainter::CompositionMode_SourceOver, [&](QPainter& lp) {
        for (const QRectF& r : puffs) {
            QRadialGradient g(QPointF(0, 0), 1.0);
            g.setColorAt(0, color);
            g.setColorAt(0.6, alpha(color, color.alphaF() * 0.5));
            g.setColorAt(1, alpha(color, 0));
            QBrush b(g);
            b.setTransform(QTransform::fromTranslate(r.center().x(), r.center().y()).scale(r.width() / 2, r.height() / 2));
            lp.setBrush(b);
            lp.drawEllipse(r);
        }
    });
}

// Draws two hanging curtains of light. Three noises shape them: path bends the lower edge, fold
// varies the brightness along the curtain and tall varies its height.
void Canvas::aurora(double baseY, double height, const QColor& low, const QColor& high, double opacity)
{
    const Noise1D path(m_rng.next());
    const Noise1D fold(m_rng.next());
    const Noise1D tall(m_rng.next());
    const double width = w();
    constexpr int divisor = 3;
    // One column per pixel of the soft layer, side by side: overlapping
    // columns add up (the layer is additive) into stripes, and a brightness
    // with a kink in it shows as a hard seam, so everything here is smooth.
    soft(divisor, opacity, QPainter::CompositionMode_Plus, [&](QPainter& lp) {
        // A column is exactly one layer pixel wide, so smoothing its edges would only let
        // neighbours overlap and add up.
        lp.setRenderHint(QPainter::Antialiasing, false);
        for (int band = 0; band < 2; ++band) {
            // The second curtain hangs 170 higher at 55% brightness. The band terms added inside
            // the noise calls read other stretches of the same noises, so it is not a copy of the
            // first.
            const double bandShift = band * 170.0;
            const double bandAlpha = band == 0 ? 1.0 : 0.55;
            for (double x = 0; x < width; x += divisor) {
                const double y = baseY - bandShift + 150 * path.fbm(x / 900.0 + band * 3.1, 3)
                                 + 60 * std::sin(x / 420.0 + band);
                const double top = y - height * (0.45 + 0.55 * (0.5 + 0.5 * tall.fbm(x / 300.0 + band * 5, 3)));
                const double f = std::clamp(0.5 + 0.9 * fold.fbm(x / 160.0 + band * 9, 3), 0.0, 1.0);
                // The cubic eases f in and out, so the clamp above leaves no kink at 0 or 1. For
                // the first band f = 0 gives 0.25, f = 0.5 gives 0.625 and f = 1 gives 1, so the
                // curtain never goes fully dark.
                const double k = bandAlpha * (0.25 + 0.75 * f * f * (3.0 - 2.0 * f));
                // Light is strongest near the lower edge, at 85% of the way down, and fades to
                // nothing at both ends, so neither end shows a border.
                QLinearGradient g(QPointF(0, top), QPointF(0, y + 30));
                g.setColorAt(0.0, alpha(high, 0));
                g.setColorAt(0.45, alpha(high, 0.35 * k));
                g.setColorAt(0.85, alpha(low, 0.95 * k));
                g.setColorAt(1.0, alpha(low, 0));
                lp.fillRect(QRectF(x, top, divisor, y + 30 - top), g);
            }
        }
    });
}

// Draws narrow triangles that start at one point and fade out along their length. Angles are in
// radians, with positive ones turning clockwise because y grows downwards.
void Canvas::rays(QPointF origin, double angleFrom, double angleTo, int count, double length,
                  const QColor& color, double opacity)
{
    soft(4, opacity, QPainter::CompositionMode_Screen, [&](QPainter& lp) {
        for (int i = 0; i < count; ++i) {
            // Each ray stays within the middle 60% of its own slice of the fan, so rays are
            // irregular but keep their order. With count 4 and a fan from 0 to 1, the first ray
            // falls between 0.05 and 0.2.
            const double a = angleFrom + (angleTo - angleFrom) * (i + m_rng.range(0.2, 0.8)) / count;
            const double spread = m_rng.range(0.015, 0.05);
            const double len = length * m_rng.range(0.7, 1.1);
            QPolygonF poly;
            poly << origin << origin + QPointF(std::cos(a - spread), std::sin(a - spread)) * len
                 << origin + QPointF(std::cos(a + spread), std::sin(a + spread)) * len;
            QLinearGradient g(origin, origin + QPointF(std::cos(a), std::sin(a)) * len);
            g.setColorAt(0, alpha(color, m_rng.range(0.35, 0.8)));
            g.setColorAt(1, alpha(color, 0));
            lp.setBrush(g);
            lp.drawPolygon(poly);
        }
    });
}

// ---------------------------------------------------------------- land

QPolygonF Canvas::ridge(double x0, double x1, double baseY, double amplitude, double wavelength, int octaves,
                        double sharpness)
{
    // Both seeds are taken even when sharpness is 0 and the second noise has no influence, so
    // changing sharpness does not shift the random sequence.
    const Noise1D n(m_rng.next());
    const Noise1D r(m_rng.next());
    QPolygonF line;
    // Running to x1 + 4 puts the last point past x1, so a fill under the line leaves no gap at the
    // right end.
    for (double x = x0; x <= x1 + 4; x += 4) {
        const double smooth = 0.5 + 0.5 * n.fbm(x / wavelength, octaves);
        // Taking the absolute value folds the noise at zero, which turns its zero crossings into
        // sharp crests. At noise 0, the smooth part is 0.5 and the ridged part 1, so sharpness 0
        // lifts the line by half the amplitude and sharpness 1 by all of it.
        const double ridged = 1.0 - std::abs(r.fbm(x / (wavelength * 1.3), octaves, 0.45));
        const double f = smooth * (1.0 - sharpness) + ridged * ridged * sharpness;
        line << QPointF(x, baseY - amplitude * f);
    }
    return line;
}

// A ridge without sharp crests and with two octaves, for gentle ground.
QPolygonF Canvas::smoothLine(double x0, double x1, double baseY, double amplitude, double wavelength)
{
    return ridge(x0, x1, baseY, amplitude, wavelength, 2, 0.0);
}

// Closes the line into a polygon by going down from its last point and back under its first. The
// line must run in one direction, or the closing edges would cross it.
void Canvas::fillUnder(const QPolygonF& line, const QBrush& brush, double bottom)
{
    if (line.isEmpty())
        return;
    // A negative bottom stands for the whole way down, two pixels past the image so that the
    // smoothed lower edge stays out of sight.
    if (bottom < 0)
        bottom = h() + 2;
    QPolygonF poly = line;
    poly << QPointF(line.last().x(), bottom) << QPointF(line.first().x(), bottom);
    m_painter.save();
    m_painter.setBrush(brush);
    m_painter.drawPolygon(poly);
    m_painter.restore();
}

// yTop and yBottom place the colours and do not limit the shape: above and below them the end
// colours simply continue.
void Canvas::fillUnderGradient(const QPolygonF& line, const QColor& top, const QColor& bottom, double yTop,
                               double yBottom)
{
    QLinearGradient g(QPointF(0, yTop), QPointF(0, yBottom));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    fillUnder(line, g);
}

// Paints a range in three steps: the plain body, a snow cap along the ridge, and a shadow on the
// right of each peak. Points must run from left to right. An invalid snow colour or a snowDepth of
// zero leaves the snow out, which also takes one random number fewer.
void Canvas::mountains(const QPolygonF& ridgeLine, const QColor& body, const QColor& shade, const QColor& snow,
                       double snowDepth)
{
    if (ridgeLine.size() < 3)
        return;
    // As y grows downwards, top ends up with the smallest y and base with the largest.
    double top = 1e9, base = -1e9;
    for (const QPointF& pt : ridgeLine) {
        top = std::min(top, pt.y());
        base = std::max(base, pt.y());
    }
    fillUnder(ridgeLine, body);

    QPolygonF outline = ridgeLine;
    outline << QPointF(ridgeLine.last().x(), h() + 2) << QPointF(ridgeLine.first().x(), h() + 2);
    QPainterPath clip;
    clip.addPolygon(outline);

    m_painter.save();
    // Snow and shadows may reach beyond the mountain's outline; the clip keeps them off the sky.
    m_painter.setClipPath(clip);

    if (snow.isValid() && snowDepth > 0) {
        const Noise1D jag(m_rng.next());
        // Snow ends around 55% of the way down from the highest to the lowest ridge point. With
        // top 200 and base 400 that is y = 310.
        const double snowLine = top + (base - top) * 0.55;
        QPolygonF cap;
        for (const QPointF& pt : ridgeLine)
            cap << pt;
        // The cap follows the ridge to the right and comes back along its lower edge, so the
        // points form one closed band.
        for (qsizetype i = ridgeLine.size() - 1; i >= 0; --i) {
            const QPointF pt = ridgeLine[i];
            const double j = jag.fbm(pt.x() / 150.0, 3);
            double lower = pt.y() + snowDepth * (0.55 + 0.6 * j);
            // With that snow line, depth 80 and j = 0, a ridge point at 220 has snow down to 264.
            // One at 350 gets a lower edge of 310, which the next line raises back to 350, so the
            // band there has no thickness and no snow shows.
            lower = std::min(lower, snowLine + 70 * j);
            cap << QPointF(pt.x(), std::max(pt.y(), lower));
        }
        m_painter.setBrush(snow);
        m_painter.drawPolygon(cap);
    }

    // Shadowed faces: from every marked peak down its right-hand slope.
    const int window = 18;
    for (qsizetype i = window; i < ridgeLine.size() - window; ++i) {
        bool peak = true;
        // Equal heights do not rule a point out, so neighbouring points on a flat top can each
        // count as a peak.
        for (qsizetype k = i - window; k <= i + window && peak; ++k)
            if (ridgeLine[k].y() < ridgeLine[i].y())
                peak = false;
        if (!peak)
            continue;
        qsizetype j = i + 1;
        // Walks right as long as the slope falls, and forgives rises of up to half a pixel per
        // step so that tiny bumps do not end the face early.
        while (j + 1 < ridgeLine.size() && ridgeLine[j + 1].y() >= ridgeLine[j].y() - 0.5)
            ++j;
        // A wedge of shadow from the peak down its right-hand face: the
        // crease leans right as it falls, the far edge climbs to the valley.
        const QPointF peakPt = ridgeLine[i];
        const QPointF valley = ridgeLine[j];
        const double fall = h() + 2 - peakPt.y();
        const double lean = m_rng.range(0.25, 0.55);
        QPolygonF face;
        face << peakPt;
        for (qsizetype k = i + 1; k <= j; ++k)
            face << ridgeLine[k];
        // The outer edge keeps going right on its way down, by 60% of the distance between peak
        // and valley.
        const QPointF farFoot(valley.x() + (valley.x() - peakPt.x()) * 0.6, h() + 2);
        face << farFoot;
        const int segments = 6;
        // Goes from the foot back up to the peak to close the face. The random offset, up to 3% of
        // the fall, keeps the crease from being a straight line.
        for (int k = segments; k >= 1; --k) {
            const double t = double(k) / segments;
            double x = peakPt.x() + fall * lean * t + m_rng.range(-0.03, 0.03) * fall;
            // Holds the crease at least 2 pixels left of the line from valley to foot, so the two
            // sides of the wedge do not cross.
            x = std::min(x, valley.x() + (farFoot.x() - valley.x()) * t - 2);
            face << QPointF(x, peakPt.y() + fall * t);
        }
        // The shadow fades out towards the foot of the range.
        QLinearGradient fade(QPointF(0, peakPt.y()), QPointF(0, base + (base - top) * 0.2));
        fade.setColorAt(0, shade);
        fade.setColorAt(0.75, shade);
        fade.setColorAt(1, alpha(shade, 0));
        m_painter.setBrush(fade);
        m_painter.drawPolygon(face);
    }
    m_painter.restore();
}

// Spans the full width with one colour whose opacity changes from yTop to yBottom.
void Canvas::haze(double yTop, double yBottom, const QColor& c, double alphaTop, double alphaBottom)
{
    linear(QRectF(0, yTop, w(), yBottom - yTop), {{0, alpha(c, alphaTop)}, {1, alpha(c, alphaBottom)}});
}

// Lays wide flat ovals around height y. Their centres may lie up to 300 pixels outside the
// picture, so the bank does not thin out towards the sides.
void Canvas::fog(double y, double thickness, const QColor& c, double opacity, int puffs)
{
    QList<QRectF> rects;
    for (int i = 0; i < puffs; ++i) {
        const double pw = m_rng.range(500, 1300);
        const double ph = thickness * m_rng.range(0.5, 1.0);
        rects << QRectF(m_rng.range(-300, w() + 300) - pw / 2, y + m_rng.soft() * thickness * 0.4 - ph / 2, pw, ph);
    }
    soft(4, opacity, QPainter::CompositionMode_SourceOver, [&](QPainter& lp) {
        for (const QRectF& r : rects) {
            QRadialGradient g(QPointF(0, 0), 1.0);
            g.setColorAt(0, alpha(c, 0.75));
            g.setColorAt(0.55, alpha(c, 0.4));
            g.setColorAt(1, alpha(c, 0));
            QBrush b(g);
            b.setTransform(QTransform::fromTranslate(r.center().x(), r.center().y()).scale(r.width() / 2, r.height() / 2));
            lp.setBrush(b);
            lp.drawEllipse(r);
        }
    });
}

// Stacks three banks of snow, each drawn over the lower part of the one before and with flatter
// waves, so the ground seems to come closer. For a height of 1000 and y 600 they start at 600, 712
// and about 793.
void Canvas::snowGround(double y, const QColor& light, const QColor& shadow, double amplitude)
{
    double yy = y;
    for (int d = 0; d < 3; ++d) {
        const QPolygonF line = smoothLine(-10, w() + 10, yy, amplitude * (1.0 - d * 0.25), m_rng.range(500, 900));
        const double span = h() - yy;
        fillUnderGradient(line, light, mix(light, shadow, 0.55 - d * 0.1), yy - amplitude, yy + span * 0.5);
        yy += span * 0.28;
    }
}

// ---------------------------------------------------------------- plants

void Canvas::pine(double x, double baseY, double height, const QColor& body, const QColor& snow, double widthRatio)
{
    const double trunkH = height * 0.08;
    const double crownTop = baseY - height;
    const double crownH = height - trunkH;
    const double maxHalf = height * widthRatio * 0.5;
    const bool detailed = height > 70;
    // Height 200 gives 3 tiers and 300 gives 5; the upper limit of 6 is reached from 330 on.
    const int tiers = std::clamp(int(height / 55), 3, 6);

    m_painter.save();
    m_painter.setBrush(darker(body, 0.25));
    // The trunk runs 4 pixels up behind the crown, which is painted later, so no gap can appear
    // between them.
    m_painter.drawRect(QRectF(x - height * 0.025, baseY - trunkH - 4, height * 0.05, trunkH + 4));

    QPainterPath whole;
    // Tiers overlap, and the odd-even rule would cut holes where they do.
    whole.setFillRule(Qt::WindingFill);
    QList<QPainterPath> snowCaps;
    for (int k = 0; k < tiers; ++k) {
        // The factor 0.82 starts each lower tier above the end of the one before. With three tiers
        // the second starts at 0.27 of the crown, while the first ends at 0.33.
        const double ft = double(k) / tiers * 0.82;
        const double fb = double(k + 1) / tiers;
        const double ya = crownTop + crownH * ft;
        const double yb = crownTop + crownH * fb;
        const double hw = maxHalf * (0.3 + 0.7 * fb) * m_rng.range(0.92, 1.08);
        const double tierH = yb - ya;
        QPainterPath tier;
        tier.moveTo(x, ya);
        tier.quadTo(x + hw * 0.32, ya + tierH * 0.55, x + hw, yb);
        const int teeth = detailed ? 4 : 2;
        // Draws the lower edge from right to left as shallow arcs. The last tooth ends exactly at
        // the left corner, without the small drop of the others, so that the left side can start
        // there.
        for (int t = 1; t <= teeth; ++t) {
            const double tx = x + hw - 2 * hw * t / teeth;
            const double mx = x + hw - 2 * hw * (t - 0.5) / teeth;
            tier.quadTo(mx, yb - tierH * 0.16, tx, yb + (t == teeth ? 0 : tierH * 0.03));
        }
        tier.quadTo(x - hw * 0.32, ya + tierH * 0.55, x, ya);
        tier.closeSubpath();
        whole.addPath(tier);

        if (snow.isValid()) {
            QPainterPath cap;
            cap.moveTo(x, ya - 1);
            // Snow lies along the upper edges and in a ragged band, leaving
            // the lower half of each tier green.
            const double rx = x + hw * 0.86, ry = yb - tierH * 0.1;
            const double lx = x - hw * 0.86, ly = yb - tierH * 0.1;
            cap.quadTo(x + hw * 0.3, ya + tierH * 0.5, rx, ry);
            const int waves = 4;
            for (int t = 1; t <= waves; ++t) {
                const double tx = rx + (lx - rx) * t / waves;
                // Inner points of the snow's lower edge lie 32% to 54% of the tier height above
                // its bottom, and the last one meets the left corner.
                const double ty = (t == waves ? ly : yb - tierH * (0.32 + 0.22 * m_rng.unit()));
                cap.quadTo((tx + rx + (lx - rx) * (t - 1) / waves) / 2, ty - tierH * 0.2, tx, ty);
            }
            cap.quadTo(x - hw * 0.3, ya + tierH * 0.4, x, ya - 1);
            cap.closeSubpath();
            snowCaps << cap;
        }
    }
    m_painter.setBrush(body);
    m_painter.drawPath(whole);
    // Snow waits until the whole crown is filled; painted tier by tier, it would be covered by the
    // body.
    for (const QPainterPath& cap : snowCaps) {
        m_painter.setBrush(snow);
        m_painter.drawPath(cap);
    }
    if (detailed) {
        // The clip limits the dark rectangle to the crown, so the right side is shaded, snow
        // included, without tinting the background. The restore below removes it.
        m_painter.setClipPath(whole);
        m_painter.setBrush(QColor(10, 20, 40, 52));
        m_painter.drawRect(QRectF(x + height * 0.01, crownTop, maxHalf * 1.2, crownH + 2));
    }
    m_painter.restore();
}

// Plants trees from left to right, so each may overlap the one before it. Steps vary from 0.55 to
// 1.35 of spacing, which must be above zero or x would never reach x1.
void Canvas::pineRow(double baseY, double x0, double x1, double spacing, double hMin, double hMax,
                     const QColor& body, const QColor& snow, double yJitter)
{
    for (double x = x0; x < x1; x += spacing * m_rng.range(0.55, 1.35)) {
        const double ht = m_rng.range(hMin, hMax);
        pine(x, baseY + m_rng.range(-yJitter, yJitter), ht, body, snow, m_rng.range(0.36, 0.46));
    }
}

// Draws a trunk with two branches and then one cluster of round blobs per foliage colour. Colours
// are used in list order, so the first is the back of the crown and the last lies on top.
void Canvas::tree(double x, double baseY, double height, const QColor& trunk, const QList<QColor>& foliage,
                  double widthRatio, double blobScale)
{
    const double tw = height * 0.035;
    m_painter.save();
    QPainterPath stem;
    stem.moveTo(x - tw * 1.6, baseY);
    stem.quadTo(x - tw * 0.7, baseY - height * 0.25, x - tw * 0.6, baseY - height * 0.6);
    stem.lineTo(x + tw * 0.6, baseY - height * 0.6);
    stem.quadTo(x + tw * 0.7, baseY - height * 0.25, x + tw * 1.6, baseY);
    stem.closeSubpath();
    m_painter.setBrush(trunk);
    m_painter.drawPath(stem);
    QPen branchPen(trunk, tw * 0.7, Qt::SolidLine, Qt::RoundCap);
    m_painter.setPen(branchPen);
    m_painter.drawLine(QPointF(x, baseY - height * 0.42), QPointF(x - height * 0.16, baseY - height * 0.62));
    m_painter.drawLine(QPointF(x, baseY - height * 0.48), QPointF(x + height * 0.18, baseY - height * 0.66));
    m_painter.setPen(Qt::NoPen);

    const QPointF centre(x, baseY - height * 0.64);
    const double rx = height * widthRatio * 0.5;
    const double ry = height * 0.34;
    const int layers = int(foliage.size());
    for (int layer = 0; layer < layers; ++layer) {
        QList<QPointF> centres;
        QList<double> radii;
        // Later layers are smaller and shifted up and to the left, which makes their colours look
        // like light from that side. Three layers shrink to 1, 0.78 and 0.56 with 14, 18 and 22
        // blobs.
        const double shrink = 1.0 - layer * 0.22;
        const int blobs = 14 + layer * 4;
        const QPointF shift(-rx * 0.12 * layer, -ry * 0.14 * layer);
        for (int i = 0; i < blobs; ++i) {
            const double a = m_rng.range(0, 2 * kPi);
            // The square root spreads blobs evenly over the disc; without it they would crowd at
            // the centre.
            const double d = std::sqrt(m_rng.unit()) * shrink;
            const double r = rx * blobScale * m_rng.range(0.22, 0.38) * (1.0 - layer * 0.12);
            QPointF c = centre + shift + QPointF(std::cos(a) * rx * d * 0.78, std::sin(a) * ry * d * 0.72);
            // Lifts low blobs of the upper layers, so the first colour stays visible as the shaded
            // underside.
            if (layer > 0 && c.y() > centre.y() + ry * 0.3)
                c.setY(c.y() - ry * 0.3);
            centres << c;
            radii << r;
        }
        m_painter.setBrush(foliage[layer]);
        m_painter.drawPath(blobPath(centres, radii));
    }
    m_painter.restore();
}

// Grows a tree from a work list instead of recursion. The trunk splits in three and each later
// branch in two, down to depth 6, which makes 190 strokes in all. An invalid snow colour leaves
// the snow out.
void Canvas::bareTree(double x, double baseY, double height, const QColor& color, const QColor& snow)
{
    // A branch still to be drawn. The angle is in radians, with -pi/2 pointing up, and depth is 0
    // for the trunk.
    struct Branch {
        QPointF from;
        double angle;
        double length;
        double width;
        int depth;
    };
    QList<Branch> todo{{QPointF(x, baseY), -kPi / 2, height * 0.38, height * 0.05, 0}};
    m_painter.save();
    while (!todo.isEmpty()) {
        // Taking from the end follows one limb to its tips before the next, and keeps the list
        // short.
        const Branch b = todo.takeLast();
        const QPointF to = b.from + QPointF(std::cos(b.angle), std::sin(b.angle)) * b.length;
        m_painter.setPen(QPen(color, b.width, Qt::SolidLine, Qt::RoundCap));
        m_painter.drawLine(b.from, to);
        // Thin twigs and the trunk stay bare. A tree 200 high has widths of 10, 6.6, 4.4, 2.9, 1.9
        // and 1.3 from the trunk on, so snow lies on depths 1 to 4.
        if (snow.isValid() && b.depth > 0 && b.width > 1.5) {
            m_painter.setPen(QPen(snow, b.width * 0.45, Qt::SolidLine, Qt::RoundCap));
            m_painter.drawLine(b.from + QPointF(0, -b.width * 0.4), to + QPointF(0, -b.width * 0.4));
        }
        if (b.depth < 6) {
            const int kids = b.depth == 0 ? 3 : 2;
            for (int k = 0; k < kids; ++k) {
                // Centres the fan on the parent's direction: three children use -1, 0 and 1 times
                // the random spread, two use -0.5 and 0.5.
                const double spread = (k - (kids - 1) / 2.0) * m_rng.range(0.35, 0.6);
                todo << Branch{to, b.angle + spread + m_rng.range(-0.12, 0.12), b.length * m_rng.range(0.62, 0.78),
                               b.width * 0.66, b.depth + 1};
            }
        }
    }
    m_painter.restore();
}

// Each colour gets nine blobs in an arch, highest in the middle. Later colours form a smaller arch
// moved up and left, as in tree().
void Canvas::bush(QPointF c, double r, const QList<QColor>& foliage)
{
    m_painter.save();
    for (qsizetype layer = 0; layer < foliage.size(); ++layer) {
        QList<QPointF> centres;
        QList<double> radii;
        const double shrink = 1.0 - layer * 0.25;
        for (int i = 0; i < 9; ++i) {
            const double t = (i + 0.5) / 9.0;
            const double rr = r * m_rng.range(0.35, 0.55) * shrink;
            centres << c + QPointF((t - 0.5) * r * 1.6 * shrink - layer * r * 0.1,
                                   -std::sin(t * kPi) * r * 0.45 * shrink - layer * r * 0.12);
            radii << rr;
        }
        QPainterPath path = blobPath(centres, radii);
        QPainterPath cut;
        // The cut ends a tenth of r below c.y, which gives the bush a flat foot there.
        cut.addRect(QRectF(c.x() - r * 2, c.y() - r * 2, r * 4, r * 2 + r * 0.1));
        m_painter.setBrush(foliage[layer]);
        m_painter.drawPath(path.intersected(cut));
    }
    m_painter.restore();
}

// Scatters flowers that grow in size and thin out towards the bottom of the region, as if nearer.
// colours must hold at least one entry, because each flower picks one by index.
void Canvas::flowers(const QRectF& region, const QList<QColor>& colours, int count, double rMin, double rMax)
{
    // Flowers are collected first, since they have to be sorted before any is painted.
    struct Flower {
        QPointF at;
        double r;
        QColor color;
    };
    QList<Flower> all;
    for (int i = 0; i < count; ++i) {
        const double t = m_rng.unit();
        // Squaring crowds flowers towards the top: a random 0.5 lands a quarter of the way down.
        const double y = region.top() + t * t * region.height();
        // The lower bound of 1 avoids a division by zero for a region without height.
        const double depth = (y - region.top()) / std::max(1.0, region.height());
        all << Flower{QPointF(region.left() + m_rng.unit() * region.width(), y),
                      (rMin + (rMax - rMin) * depth) * m_rng.range(0.7, 1.2),
                      colours[m_rng.between(0, int(colours.size()) - 1)]};
    }
    // Painting from top to bottom lets nearer flowers cover those behind them.
    std::sort(all.begin(), all.end(), [](const Flower& a, const Flower& b) { return a.at.y() < b.at.y(); });
    m_painter.save();
    for (const Flower& f : all) {
        // Small flowers get no stem, and those of radius 3 or less no yellow centre either, as
        // neither would be readable at that size.
        if (f.r > 5) {
            m_painter.setPen(QPen(rgb(0x3d6b35), std::max(1.0, f.r * 0.18)));
            m_painter.drawLine(f.at, f.at + QPointF(f.r * 0.2, f.r * 2.2));
            m_painter.setPen(Qt::NoPen);
        }
        m_painter.setBrush(darker(f.color, 0.18));
        m_painter.drawEllipse(f.at + QPointF(f.r * 0.15, f.r * 0.15), f.r * 1.1, f.r * 0.9);
        m_painter.setBrush(f.color);
        m_painter.drawEllipse(f.at, f.r * 1.05, f.r * 0.85);
        if (f.r > 3) {
            m_painter.setBrush(alpha(rgb(0xffe28a), 0.9));
            m_painter.drawEllipse(f.at + QPointF(-f.r * 0.1, -f.r * 0.1), f.r * 0.3, f.r * 0.26);
        }
    }
    m_painter.restore();
}

// Blades lower in the region are longer, from hMin at the top to hMax at the bottom, before a
// random factor of 0.6 to 1.2. They are painted in random order, not sorted by depth.
void Canvas::grass(const QRectF& region, const QColor& color, int count, double hMin, double hMax)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const double t = m_rng.unit();
        const double y = region.top() + t * region.height();
        const double x = region.left() + m_rng.unit() * region.width();
        const double ht = (hMin + (hMax - hMin) * t) * m_rng.range(0.6, 1.2);
        const double lean = m_rng.range(-0.35, 0.35) * ht;
        const double bw = std::max(1.5, ht * 0.06);
        QPainterPath blade;
        blade.moveTo(x - bw, y);
        // Two curves meet in a point at the leaning tip, so the blade tapers from twice bw at its
        // foot to nothing.
        blade.quadTo(x - bw * 0.3 + lean * 0.3, y - ht * 0.6, x + lean, y - ht);
        blade.quadTo(x + bw * 0.3 + lean * 0.3, y - ht * 0.6, x + bw, y);
        blade.closeSubpath();
        m_painter.setBrush(mix(color, m_rng.chance(0.5) ? lighter(color, 0.25) : darker(color, 0.25), m_rng.unit()));
        m_painter.drawPath(blade);
    }
    m_painter.restore();
}

// Draws curved stalks, about a third of which carry a brown head. Feet are scattered from 6 pixels
// above baseY to 10 below it.
void Canvas::reeds(double x0, double x1, double baseY, int count, double hMin, double hMax, const QColor& color)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const double x = x0 + m_rng.unit() * (x1 - x0);
        const double ht = m_rng.range(hMin, hMax);
        const double lean = m_rng.range(-0.12, 0.16) * ht;
        const double y = baseY + m_rng.range(-6, 10);
        QPainterPath stalk;
        stalk.moveTo(x, y);
        stalk.quadTo(x + lean * 0.2, y - ht * 0.6, x + lean, y - ht);
        m_painter.setPen(QPen(color, std::max(2.0, ht * 0.018), Qt::SolidLine, Qt::RoundCap));
        // The stalk is an open path; a brush left over from an earlier head would fill the area
        // under its curve.
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(stalk);
        if (m_rng.chance(0.35)) {
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(darker(mix(color, rgb(0x6b3f1f), 0.6), 0.2));
            const QPointF head(x + lean * 0.93, y - ht * 0.86);
            m_painter.save();
            m_painter.translate(head);
            // Turns the head to match the stalk: a lean of a tenth of the height gives about 5.7
            // degrees clockwise, towards the side the stalk leans to.
            m_painter.rotate(std::atan2(lean, ht) * 180 / kPi);
            m_painter.drawRoundedRect(QRectF(-ht * 0.025, -ht * 0.07, ht * 0.05, ht * 0.14), ht * 0.02, ht * 0.02);
            m_painter.restore();
        }
    }
    m_painter.restore();
}

// ---------------------------------------------------------------- buildings and lights

void Canvas::litWindow(const QRectF& r, const QColor& frame, double strength, bool cross)
{
    const QColor warm = rgb(0xffb347);
    ovalGlow(r.adjusted(-r.width() * 1.6, -r.height() * 1.4, r.width() * 1.6, r.height() * 1.4), warm, 0.38 * strength);
    m_painter.save();
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.75);
    g.setColorAt(0, mix(rgb(0xfff0b8), rgb(0xffd27a), 1.0 - strength));
    g.setColorAt(1, mix(rgb(0xf0a040), rgb(0x9a5a20), 1.0 - strength));
    m_painter.setBrush(g);
    m_painter.drawRect(r);
    // The frame is stroked along the edge of r, so half of its width lies outside the window.
    const double fw = std::max(2.0, r.width() * 0.08);
    m_painter.setPen(QPen(frame, fw));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(r);
    if (cross) {
        m_painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        m_painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    }
    m_painter.restore();
}

// The unlit counterpart of litWindow(), with the same frame and cross but no glow and a slight
// sheen at the top left.
void Canvas::darkWindow(const QRectF& r, const QColor& frame, const QColor& glass, bool cross)
{
    m_painter.save();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, lighter(glass, 0.18));
    g.setColorAt(1, glass);
    m_painter.setBrush(g);
    m_painter.drawRect(r);
    const double fw = std::max(2.0, r.width() * 0.08);
    m_painter.setPen(QPen(frame, fw));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(r);
    if (cross) {
        m_painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        m_painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    }
    m_painter.restore();
}

// Paints a gabled house from back to front: chimney, walls, door, windows, gable, roof edge and
// snow. body is the wall rectangle only; the roof rises above it and the eaves stick out at the
// sides. The window helpers restore the painter, so the pen stays off between the steps. An
// invalid snow colour leaves all the snow out.
void Canvas::house(const House& hs)
{
    const QRectF b = hs.body;
    m_painter.save();
    // Chimney behind the roof.
    const double chimneyX = b.left() + b.width() * 0.7;
    if (hs.chimney) {
        // The chimney starts slightly above 85% of the roof height. The slope at its left edge is
        // only at 60%, so the top stands clear while the gable later hides the foot.
        const double chimTop = b.top() - hs.roof * 0.85 - b.width() * 0.05;
        QRectF chim(chimneyX, chimTop, b.width() * 0.1, hs.roof * 0.9);
        m_painter.setBrush(darker(hs.wall, 0.35));
        m_painter.drawRect(chim);
        m_painter.setBrush(darker(hs.wall, 0.5));
        m_painter.drawRect(QRectF(chim.left() - 4, chim.top() - 6, chim.width() + 8, 10));
        if (hs.snow.isValid()) {
            m_painter.setBrush(hs.snow);
            m_painter.drawRoundedRect(QRectF(chim.left() - 6, chim.top() - 14, chim.width() + 12, 12), 6, 6);
        }
    }
    // Walls with a darker right side.
    m_painter.setBrush(hs.wall);
    m_painter.drawRect(b);
    if (hs.logs) {
        m_painter.setPen(QPen(darker(hs.wall, 0.3), std::max(1.5, b.height() * 0.012)));
        // Splits the wall into nine courses. Stopping 2 pixels early keeps rounding from adding a
        // line on the bottom edge.
        for (double y = b.top() + b.height() / 9; y < b.bottom() - 2; y += b.height() / 9)
            m_painter.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        m_painter.setPen(Qt::NoPen);
    }
    m_painter.setBrush(QColor(0, 0, 0, 40));
    m_painter.drawRect(QRectF(b.left() + b.width() * 0.62, b.top(), b.width() * 0.38, b.height()));
    // Shadow under the eaves.
    m_painter.setBrush(QColor(0, 0, 0, 60));
    m_painter.drawRect(QRectF(b.left(), b.top(), b.width(), b.height() * 0.06));

    // Windows and door.
    const double doorW = hs.door ? b.width() * 0.16 : 0;
    const double doorX = b.left() + b.width() * 0.5 - doorW / 2;
    if (hs.door) {
        const QRectF door(doorX, b.bottom() - b.height() * 0.5, doorW, b.height() * 0.5);
        m_painter.setBrush(hs.lit ? rgb(0x6a3c1e) : darker(hs.wall, 0.5));
        m_painter.drawRect(door);
        m_painter.setBrush(alpha(rgb(0xffd27a), hs.lit ? 0.9 : 0.4));
        m_painter.drawEllipse(QPointF(door.right() - door.width() * 0.2, door.center().y()), door.width() * 0.06,
                              door.width() * 0.06);
    }
    const int cols = hs.windows;
    for (int row = 0; row < hs.rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            const double ww = b.width() * (cols > 2 ? 0.14 : 0.17);
            // A window takes at most 45% of its storey's height, so rows stay apart on low houses.
            const double wh = std::min(ww * 1.25, b.height() / hs.rows * 0.45);
            double cx = b.left() + b.width() * (c + 0.5) / cols;
            // With a door in the middle, two windows move outwards from 25% to 22% of the width
            // from each side.
            if (hs.door && cols == 2)
                cx = c == 0 ? b.left() + b.width() * 0.22 : b.right() - b.width() * 0.22;
            const double cy = b.top() + b.height() * (row + 0.42) / hs.rows;
            const QRectF wr(cx - ww / 2, cy - wh / 2, ww, wh);
            // Skips a window that would touch the door or the 6 pixels beside it, such as the
            // middle one of three in the lowest row.
            if (hs.door && wr.intersects(QRectF(doorX - 6, b.bottom() - b.height() * 0.5, doorW + 12, b.height())))
                continue;
            // Dims every third window along a row so the house does not look evenly lit. The
            // pattern shifts by one per row: the third is dim in the first row, the second in the
            // next.
            if (hs.lit && (row + c) % 3 != 2)
                litWindow(wr, hs.trim, hs.glowStrength);
            else if (hs.lit)
                litWindow(wr, hs.trim, hs.glowStrength * 0.55);
            else
                darkWindow(wr, hs.trim, rgb(0x2e3b4e));
            if (hs.snow.isValid()) {
                m_painter.setBrush(hs.snow);
                m_painter.drawRoundedRect(QRectF(wr.left() - 4, wr.bottom() - 2, wr.width() + 8, 7), 3, 3);
            }
        }
    }

    // Roof seen from the gable end: the gable wall, the roof's edge along
    // both slopes, and the snow lying on top of it.
    const double o = hs.overhang;
    const QPointF apex(b.center().x(), b.top() - hs.roof);
    QPolygonF gable;
    // The gable reaches 1 pixel into the wall, so no background shows along the joint.
    gable << QPointF(b.left(), b.top() + 1) << apex << QPointF(b.right(), b.top() + 1);
    m_painter.setBrush(darker(hs.wall, 0.12));
    m_painter.drawPolygon(gable);
    if (hs.logs) {
        QPainterPath gp;
        gp.addPolygon(gable);
        m_painter.save();
        m_painter.setClipPath(gp);
        m_painter.setPen(QPen(darker(hs.wall, 0.35), std::max(1.5, b.height() * 0.012)));
        for (double y = b.top() - b.height() / 9; y > apex.y(); y -= b.height() / 9)
            m_painter.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        m_painter.restore();
    }
    m_painter.setBrush(QColor(0, 0, 0, 36));
    QPolygonF gableShade;
    gableShade << apex << QPointF(b.right(), b.top() + 1) << QPointF(b.center().x() + b.width() * 0.12, b.top() + 1);
    m_painter.drawPolygon(gableShade);
    // A roof of 60 or less has no room for the attic window.
    if (hs.lit && hs.roof > 60) {
        const double gw = b.width() * 0.1;
        litWindow(QRectF(apex.x() - gw / 2, b.top() - hs.roof * 0.55, gw, gw * 1.1), hs.trim, hs.glowStrength * 0.7, false);
    }
    // The roof edge is at least 8 thick; a roof of 100 gives 12.
    const double band = std::max(8.0, hs.roof * 0.12);
    const QPointF leftEave(b.left() - o, b.top() + band * 0.4);
    const QPointF rightEave(b.right() + o, b.top() + band * 0.4);
    QPainterPath edge;
    edge.moveTo(leftEave);
    edge.lineTo(apex + QPointF(0, -band * 0.3));
    edge.lineTo(rightEave);
    // The mitre join brings the two slopes to a sharp point at the apex.
    m_painter.setPen(QPen(hs.roofColor, band, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(edge);
    m_painter.setPen(Qt::NoPen);
    if (hs.snow.isValid()) {
        const double t = band * 1.3;
        QPainterPath cap;
        const QPointF top = apex + QPointF(0, -band * 0.8 - t);
        cap.moveTo(leftEave + QPointF(-8, -band * 0.5));
        cap.lineTo(top);
        cap.lineTo(rightEave + QPointF(8, -band * 0.5));
        // Ragged lower edge with a few drips, following the slope back.
        const int drips = 9;
        // Walks the lower edge back from the right eave over the apex to the left eave. The third
        // of nine points has k = 1/3, two thirds of the way up the right slope; the ninth ends at
        // the left eave.
        for (int i = 1; i <= drips; ++i) {
            const double k = double(i) / drips;
            const QPointF pt = k <= 0.5 ? rightEave + (apex - rightEave) * (k * 2) : apex + (leftEave - apex) * ((k - 0.5) * 2);
            cap.lineTo(pt + QPointF(0, -band * 0.1 + m_rng.range(0, band * 0.5)));
        }
        cap.closeSubpath();
        m_painter.setBrush(hs.snow);
        m_painter.drawPath(cap);
        // The clip keeps the blue shade inside the snow, so a rough polygon right of the apex is
        // enough.
        m_painter.setClipPath(cap);
        m_painter.setBrush(alpha(mix(hs.snow, rgb(0x6080b0), 0.5), 0.4));
        QPolygonF right;
        right << top << QPointF(rightEave.x() + 20, rightEave.y() - t * 3) << QPointF(rightEave.x() + 20, rightEave.y() + t)
              << QPointF(apex.x(), rightEave.y() + t);
        m_painter.drawPolygon(right);
        m_painter.setClipping(false);
    }
    m_painter.restore();
}

// Light comes first, as an oval pool on the ground and two glows around the head, so that post,
// foot and cap stand dark against it. At height 200 the head is 24 high and the glow centre sits
// 185.6 above baseY.
void Canvas::lamp(double x, double baseY, double height, const QColor& post, double glowStrength)
{
    const double head = height * 0.12;
    const QPointF light(x, baseY - height + head * 0.6);
    ovalGlow(QRectF(x - height * 0.5, baseY - height * 0.06, height, height * 0.12), rgb(0xffc060), 0.35 * glowStrength);
    glow(light, height * 0.9, rgb(0xffb040), 0.32 * glowStrength);
    glow(light, height * 0.28, rgb(0xffd890), 0.55 * glowStrength);
    m_painter.save();
    m_painter.setBrush(post);
    m_painter.drawRect(QRectF(x - height * 0.018, baseY - height + head, height * 0.036, height - head));
    m_painter.drawRect(QRectF(x - height * 0.045, baseY - height * 0.1, height * 0.09, height * 0.1));
    m_painter.setBrush(rgb(0xffe6a8));
    m_painter.drawRect(QRectF(x - head * 0.32, baseY - height + head * 0.15, head * 0.64, head * 0.85));
    m_painter.setBrush(post);
    QPolygonF cap;
    cap << QPointF(x - head * 0.55, baseY - height + head * 0.18) << QPointF(x, baseY - height - head * 0.3)
        << QPointF(x + head * 0.55, baseY - height + head * 0.18);
    m_painter.drawPolygon(cap);
    m_painter.restore();
}

// c is the middle of the glass, not the hanging point; the cap rises 0.85 of size above it. Both
// glows are painted first and the frame last.
void Canvas::lantern(QPointF c, double size, const QColor& body, double glowStrength)
{
    glow(c, size * 6, rgb(0xffa840), 0.3 * glowStrength);
    glow(c, size * 1.8, rgb(0xffd890), 0.5 * glowStrength);
    m_painter.save();
    m_painter.setBrush(rgb(0xffe2a0));
    m_painter.drawRoundedRect(QRectF(c.x() - size * 0.35, c.y() - size * 0.5, size * 0.7, size), size * 0.15, size * 0.15);
    m_painter.setPen(QPen(body, std::max(1.5, size * 0.08)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(QRectF(c.x() - size * 0.35, c.y() - size * 0.5, size * 0.7, size), size * 0.15, size * 0.15);
    m_painter.drawLine(QPointF(c.x(), c.y() - size * 0.5), QPointF(c.x(), c.y() + size * 0.5));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(body);
    QPolygonF cap;
    cap << QPointF(c.x() - size * 0.5, c.y() - size * 0.48) << QPointF(c.x(), c.y() - size * 0.85)
        << QPointF(c.x() + size * 0.5, c.y() - size * 0.48);
    m_painter.drawPolygon(cap);
    m_painter.drawRect(QRectF(c.x() - size * 0.4, c.y() + size * 0.45, size * 0.8, size * 0.12));
    m_painter.restore();
}

// Draws a plume of 26 soft discs from the source upwards. It drifts right by 55% of its height
// while the discs grow and fade; at height 300 the radius goes from 10 to 58.
void Canvas::smoke(QPointF from, double height, const QColor& color, double opacity)
{
    // One phase for the whole plume keeps its sway continuous from disc to disc.
    const double phase = m_rng.range(0, 6);
    soft(4, opacity, QPainter::CompositionMode_SourceOver, [&](QPainter& lp) {
        for (int i = 0; i < 26; ++i) {
            const double t = i / 25.0;
            const QPointF c = from + QPointF(t * height * 0.55 + std::sin(t * 5 + phase) * 18, -t * height);
            const double r = 10 + t * height * 0.16;
            QRadialGradient g(c, r);
            g.setColorAt(0, alpha(color, 0.55 * (1.0 - t)));
            g.setColorAt(1, alpha(color, 0));
            lp.setBrush(g);
            lp.drawEllipse(c, r, r);
        }
    });
}

// ---------------------------------------------------------------- water

void Canvas::reflect(double horizon, double bottom, const QColor& tint, double tintTop, double tintBottom,
                     double ripple)
{
    const int hz = int(horizon);
    const int depth = int(bottom) - hz;
    if (depth <= 0)
        return;
    // The painter is closed while its image is copied. restart() below opens it with fresh
    // settings, so earlier painter state does not survive this call.
    m_painter.end();
    // There may be less picture above the horizon than water below it. With horizon 300 and bottom
    // 1000, 300 rows are mirrored and 400 are left for the plain fill further down.
    const int take = std::min(depth, hz);
    QImage mirrored = m_image.copy(0, hz - take, m_image.width(), take).mirrored(false, true);
    const int sw = std::max(1, m_image.width() / 3);
    const int sh = std::max(1, take / 3);
    // Shrinking to a third and enlarging again is a cheap blur.
    mirrored = mirrored.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .scaled(m_image.width(), take, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Each two-row strip is shifted sideways by the ripple. The strips are
    // cut from a copy widened by its own edge columns, so a shifted strip
    // still covers the whole width and no dry land shows at the sides.
    const int pad = int(std::ceil(ripple * 1.75)) + 2;
    const QImage widened = extendedSideways(mirrored, pad);
    restart();
    const Noise1D wave(m_rng.next());
    for (int y = 0; y < take; y += 2) {
        const double k = double(y) / take;
        // Ripples are weak at the horizon and grow towards the viewer, from 0.25 to nearly 1.75
        // times ripple.
        const double dx = ripple * (0.25 + 1.5 * k) * wave.fbm(y / 9.0, 2);
        m_painter.drawImage(QRectF(0, hz + y, m_image.width(), 2), widened, QRectF(pad - dx, y, m_image.width(), 2));
    }
    if (take < depth) {
        // Continues the water in the colour of the last mirrored row, taken at the middle of the
        // picture, so the mirror does not end in a hard line there.
        const QColor edge = mirrored.pixelColor(m_image.width() / 2, take - 1);
        m_painter.fillRect(QRectF(0, hz + take, w(), depth - take), edge);
    }
    // The tint goes over mirror and plain fill alike, which ties the two together.
    linear(QRectF(0, hz, w(), depth), {{0, alpha(tint, tintTop)}, {1, alpha(tint, tintBottom)}});
}

// Scatters thin horizontal glints that get longer and thicker towards the bottom. Before the
// random factor, one at the top is 20 long and 1.5 thick, one at the bottom 160 long and 4 thick.
void Canvas::shimmer(const QRectF& area, const QColor& color, int count, double opacity)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const double t = m_rng.unit();
        const double y = area.top() + t * area.height();
        const double len = (20 + 140 * t) * m_rng.range(0.5, 1.4);
        const double x = area.left() + m_rng.unit() * area.width();
        m_painter.setBrush(alpha(color, opacity * m_rng.range(0.3, 1.0)));
        m_painter.drawRoundedRect(QRectF(x - len / 2, y, len, 1.5 + 2.5 * t), 2, 2);
    }
    m_painter.restore();
}

// ---------------------------------------------------------------- weather in the picture

void Canvas::snowfall(const QRectF& region, int count, double rMin, double rMax, double opacity)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const QPointF c(region.left() + m_rng.unit() * region.width(), region.top() + m_rng.unit() * region.height());
        const double r = m_rng.range(rMin, rMax);
        m_painter.setBrush(alpha(rgb(0xffffff), opacity * m_rng.range(0.4, 1.0)));
        m_painter.drawEllipse(c, r, r);
    }
    m_painter.restore();
}

// slant is the sideways shift per pixel of fall: 0.2 moves a streak of length 40 by 8 to the
// right. All streaks share it, so the rain falls in one direction.
void Canvas::rainStreaks(const QRectF& region, int count, double length, double slant, const QColor& color,
                         double opacity)
{
    m_painter.save();
    for (int i = 0; i < count; ++i) {
        const QPointF a(region.left() + m_rng.unit() * region.width(), region.top() + m_rng.unit() * region.height());
        const double len = length * m_rng.range(0.6, 1.3);
        m_painter.setPen(QPen(alpha(color, opacity * m_rng.range(0.3, 1.0)), m_rng.range(1.0, 2.2), Qt::SolidLine,
                              Qt::RoundCap));
        m_painter.drawLine(a, a + QPointF(slant * len, len));
    }
    m_painter.restore();
}

// Runs draw once, right away, on a transparent layer reduced by divisor, then enlarges the result
// over the whole canvas with the given opacity and mode. The smooth enlargement gives the blur,
// and the small layer saves work. Callbacks may therefore capture local variables by reference.
void Canvas::soft(int divisor, double opacity, QPainter::CompositionMode mode,
                  const std::function<void(QPainter&)>& draw)
{
    // At least one pixel per side is kept, since an image without pixels cannot be painted on.
    QImage layer(std::max(1, int(w()) / divisor), std::max(1, int(h()) / divisor),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setPen(Qt::NoPen);
        // Lets callbacks use full canvas coordinates: with divisor 4, x = 800 lands on layer
        // column 200.
        lp.scale(1.0 / divisor, 1.0 / divisor);
        draw(lp);
    }
    m_painter.save();
    m_painter.setOpacity(opacity);
    m_painter.setCompositionMode(mode);
    m_painter.drawImage(QRectF(0, 0, w(), h()), layer);
    m_painter.restore();
}

// ---------------------------------------------------------------- finishing

void Canvas::vignette(double strength, const QColor& color)
{
    QRadialGradient g(QPointF(0, 0), 1.0);
    g.setColorAt(0.0, alpha(color, 0));
    g.setColorAt(0.6, alpha(color, 0));
    g.setColorAt(1.0, alpha(color, strength));
    QBrush b(g);
    // The oval reaches past the picture, so the colour is not at full strength inside it: the
    // middle of the left and right edges gets about 24% of strength, the corners about 86%.
    b.setTransform(QTransform::fromTranslate(w() / 2, h() / 2).scale(w() * 0.72, h() * 0.78));
    m_painter.fillRect(QRectF(0, 0, w(), h()), b);
}
