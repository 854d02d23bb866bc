/*
 * Supplies the weather effects' small pictures. Each accessor that takes no arguments tries a
 * picture file through asset() and, when that gives a null image, runs a drawing at a fixed size.
 * The drawings share one path: blank() makes a transparent image, prepare() flips the painter to
 * y-up pixels, then gradients or outlines are painted over it. Finished images live in
 * function-local statics and are handed out by reference. loadAhead() settles the resource root on
 * the calling thread first, then walks the accessors in one pool task.
 */
#include "Tarvo/Overlay/ParticleArt.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QThreadPool>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor grey(double g, double alpha)
{
    return QColor::fromRgbF(float(g), float(g), float(g), float(alpha));
}

QColor withAlphaScaled(const QColor& c, double factor)
{
    QColor out = c;
    // The clamp keeps the product inside the 0 to 1 range that setAlphaF() takes, whatever factor
    // is passed.
    out.setAlphaF(float(std::clamp(c.alphaF() * factor, 0.0, 1.0)));
    return out;
}

QImage blank(const QSizeF& size)
{
    // Fractions are cut off and each side is at least one pixel: 12.9 gives 12, and 0.4 still
    // gives an image a painter can open.
    QImage image(std::max(1, int(size.width())), std::max(1, int(size.height())),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the drawings blend over what is there, so it has
    // to be cleared first.
    image.fill(Qt::transparent);
    return image;
}

// Draws in the picture's own space: origin at the lower left, y up, pixels.
void prepare(QPainter& painter, const QImage& image)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps y to height - y: in an image 48 pixels high, y = 0 lands on the bottom edge and y = 48
    // on the top.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, image.height()));
}

// A soft disc: a radial gradient drawn only inside its end circle.
void fillPuff(QPainter& painter, const QPointF& centre, double radius, const QGradientStops& stops)
{
    if (radius <= 0.0)
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setStops(stops);
    // The painter's default pen would put a thin black outline around the soft disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

// `draw` is a plain function pointer, so only lambdas without captures fit. It runs only when the
// file gave no image.
QImage fromAssetOr(const QString& name, QImage (*draw)())
{
    QImage image = ParticleArt::asset(name);
    return image.isNull() ? draw() : image;
}

} // namespace

QImage ParticleArt::asset(const QString& name)
{
    const std::optional<QString> path = ResourceLocator::particle(name);
    if (!path)
        return {};
    QImageReader reader(*path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Files decode to various pixel formats; converting gives callers the same format as the drawn
    // fallbacks.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ParticleArt::radial(double size, const QColor& inner, const QColor& outer)
{
    QImage image = blank(QSizeF(size, size));
    QPainter painter(&image);
    prepare(painter, image);
    // With a transparent `outer` the middle stop lies on the straight fade (0.95 * 0.55 = 0.5225
    // at 45% of the radius). What it changes is the colour, which stays that of `inner` until
    // there and only then moves towards `outer`.
    fillPuff(painter, QPointF(size / 2, size / 2), size / 2,
        {{0.0, inner}, {0.45, withAlphaScaled(inner, 0.55)}, {1.0, outer}});
    return image;
}

QImage ParticleArt::streak(const QSizeF& size)
{
    QImage image = blank(size);
    const double w = size.width();
    const double h = size.height();
    QPainter painter(&image);
    prepare(painter, image);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.25 * w, 0, 0.5 * w, h), 0.2 * w, 0.2 * w);
    shape.setFillRule(Qt::WindingFill);
    // The clip cuts the full-width fill below to the middle half: for 6 x 48 pixels, x from 1.5 to
    // 4.5 with corners of radius 1.2.
    painter.setClipPath(shape);
    // Runs from the top edge down, so the streak is transparent at its tail and brightest at the
    // bottom, the end that leads as it falls.
    QLinearGradient gradient(QPointF(0, h), QPointF(0, 0));
    gradient.setColorAt(0.0, grey(0.9, 0.0));
    gradient.setColorAt(0.6, grey(0.92, 0.35));
    gradient.setColorAt(1.0, grey(0.98, 0.9));
    painter.fillRect(QRectF(0, 0, w, h), gradient);
    return image;
}

QImage ParticleArt::cloud(const QSizeF& size, double alpha)
{
    struct Puff
    {
        double cx, cy, r, a;
    };
    // Centres are fractions of the width and height, radii fractions of half the width, and `a`
    // scales the caller's alpha. At 420 x 200 the third puff has its centre at (231, 96) and
    // radius 54.6. Where puffs overlap their alphas build up.
    static constexpr Puff puffs[] = {
        {0.22, 0.45, 0.16, 0.8},
        {0.38, 0.55, 0.22, 1.0},
        {0.55, 0.48, 0.26, 1.0},
        {0.72, 0.56, 0.19, 0.9},
        {0.85, 0.46, 0.13, 0.7},
        {0.48, 0.38, 0.18, 0.7},
    };
    QImage image = blank(size);
    const double w = size.width();
    const double h = size.height();
    QPainter painter(&image);
    prepare(painter, image);
    for (const Puff& puff : puffs) {
        const double a = puff.a * alpha;
        fillPuff(painter, QPointF(puff.cx * w, puff.cy * h), puff.r * w * 0.5,
            {{0.0, grey(1, a)}, {0.55, grey(1, a / 2)}, {1.0, grey(1, 0)}});
    }
    return image;
}

double ParticleArt::crystalLineWidth(double size)
{
    // A 48-pixel crystal gets 1.68; the floor takes over below about 34 pixels.
    return std::max(0.035 * size, 1.2);
}

double ParticleArt::leafVeinWidth(double size)
{
    return std::max(0.018 * size, 0.8);
}

double ParticleArt::petalLineWidth(double size)
{
    // The floor already applies at 40 pixels, where 0.015 * 40 is only 0.6.
    return std::max(0.015 * size, 0.7);
}

QImage ParticleArt::crystal(double s)
{
    QImage image = blank(QSizeF(s, s));
    QPainter painter(&image);
    prepare(painter, image);
    const QPointF centre(0.5 * s, 0.5 * s);
    fillPuff(painter, centre, 0.46 * s, {{0.0, grey(1, 0.55)}, {1.0, grey(1, 0)}});

    const double length = 0.36 * s;
    QPainterPath arms;
    for (int i = 0; i < 6; ++i) {
        // Arms stand at 30, 90, 150 degrees and so on, so one points straight up and one straight
        // down.
        const double theta = i * std::numbers::pi / 3 + std::numbers::pi / 6;
        const QPointF direction(std::cos(theta), std::sin(theta));
        arms.moveTo(centre);
        arms.lineTo(centre + direction * length);
        const QPointF fork = centre + direction * (0.58 * length);
        // Two twigs leave each arm at 58% of its length, turned about 34 degrees to either side.
        // For s = 48 the arm is 17.28 long, the fork 10.02 from the centre and each twig 5.18
        // long.
        for (const double turn : {-0.6, 0.6}) {
            arms.moveTo(fork);
            arms.lineTo(fork + QPointF(std::cos(theta + turn), std::sin(theta + turn)) * (0.3 * length));
        }
    }
    QPen pen(grey(1, 0.95), crystalLineWidth(s));
    pen.setCapStyle(Qt::RoundCap);
    // All arms and twigs are one path stroked once, so the pen's alpha does not build up where
    // they meet.
    painter.strokePath(arms, pen);
    return image;
}

QImage ParticleArt::leaf(double s)
{
    QImage image = blank(QSizeF(s, s));
    QPainter painter(&image);
    prepare(painter, image);
    QPainterPath outline;
    outline.moveTo(0.5 * s, 0.06 * s);
    // The two curves mirror each other: their control points' x values add up to s (0.98 and 0.02,
    // 0.94 and 0.06). Change one side and the other has to follow.
    outline.cubicTo(0.98 * s, 0.28 * s, 0.94 * s, 0.76 * s, 0.5 * s, 0.94 * s);
    outline.cubicTo(0.06 * s, 0.76 * s, 0.02 * s, 0.28 * s, 0.5 * s, 0.06 * s);
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    painter.fillPath(outline, grey(1, 0.92));

    QPainterPath veins;
    veins.moveTo(0.5 * s, 0.1 * s);
    veins.lineTo(0.5 * s, 0.92 * s);
    // Each pair of side veins leaves the midrib at the same height and rises by 0.08 s towards the
    // edges. For s = 56 the lowest pair goes from y = 15.68 to 20.16.
    for (const double y : {0.28 * s, 0.42 * s, 0.56 * s, 0.70 * s}) {
        veins.moveTo(0.5 * s, y);
        veins.lineTo(0.22 * s, y + 0.08 * s);
        veins.moveTo(0.5 * s, y);
        veins.lineTo(0.78 * s, y + 0.08 * s);
    }
    QPen pen(grey(0.55, 0.55), leafVeinWidth(s));
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(veins, pen);
    return image;
}

QImage ParticleArt::petal(double s)
{
    QImage image = blank(QSizeF(s, s));
    QPainter painter(&image);
    prepare(painter, image);
    QPainterPath outline;
    outline.moveTo(0.5 * s, 0.08 * s);
    outline.cubicTo(0.95 * s, 0.32 * s, 0.82 * s, 0.82 * s, 0.5 * s, 0.92 * s);
    outline.cubicTo(0.18 * s, 0.82 * s, 0.05 * s, 0.32 * s, 0.5 * s, 0.08 * s);
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    painter.fillPath(outline, grey(1, 0.9));

    QPainterPath line;
    // The line stops 0.04 s short of both tips, and the flat caps add no length, so it stays
    // inside the outline.
    line.moveTo(0.5 * s, 0.12 * s);
    line.lineTo(0.5 * s, 0.88 * s);
    QPen pen(grey(0.98, 0.4), petalLineWidth(s));
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(line, pen);
    return image;
}

// Function-local statics: made once, on first use, even if first reads race.
const QImage& ParticleArt::snowSoft()
{
    static const QImage image = fromAssetOr(QStringLiteral("snow-soft"), [] {
        return radial(48, grey(1, 0.95), grey(1, 0));
    });
    return image;
}

const QImage& ParticleArt::snowCrystal()
{
    static const QImage image = fromAssetOr(QStringLiteral("snow-crystal"), [] { return crystal(48); });
    return image;
}

const QImage& ParticleArt::rainStreak()
{
    static const QImage image = fromAssetOr(QStringLiteral("rain"), [] { return streak(QSizeF(6, 48)); });
    return image;
}

const QImage& ParticleArt::leaf()
{
    // The lambda must call the overload with a size; calling leaf() without one would re-enter
    // this static while it is being initialised.
    static const QImage image = fromAssetOr(QStringLiteral("leaf"), [] { return leaf(56); });
    return image;
}

const QImage& ParticleArt::petal()
{
    static const QImage image = fromAssetOr(QStringLiteral("petal"), [] { return petal(40); });
    return image;
}

const QImage& ParticleArt::glow()
{
    static const QImage image = fromAssetOr(QStringLiteral("firefly"), [] {
        return radial(64, QColor::fromRgbF(1.0f, 0.82f, 0.45f, 1.0f), QColor::fromRgbF(1.0f, 0.7f, 0.25f, 0.0f));
    });
    return image;
}

const QImage& ParticleArt::mist()
{
    static const QImage image = fromAssetOr(QStringLiteral("mist"), [] { return cloud(QSizeF(420, 200), 0.16); });
    return image;
}

const QImage& ParticleArt::cloud()
{
    // Uses the same puffs as mist(), on a larger image and with a higher alpha.
    static const QImage image = fromAssetOr(QStringLiteral("cloud"), [] { return cloud(QSizeF(520, 240), 0.22); });
    return image;
}

const QImage& ParticleArt::dust()
{
    static const QImage image = fromAssetOr(QStringLiteral("dust"), [] {
        return radial(12, grey(1, 0.5), grey(1, 0));
    });
    return image;
}

void ParticleArt::loadAhead()
{
    // Where the files are is settled here, on the calling thread.
    ResourceLocator::root();
    // The returned references are dropped, since filling the statics is the point. An accessor
    // called before the task reaches it makes its image on the caller's own thread, and the task
    // then finds it ready.
    QThreadPool::globalInstance()->start([] {
        snowSoft();
        snowCrystal();
        rainStreak();
        leaf();
        petal();
        glow();
        mist();
        cloud();
        dust();
    });
}
