#include "ParticleImages.h"

#include "Colors.h"
#include "Rng.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <iterator>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

QImage paint(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    draw(p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QColor grey(double g, double a)
{
    return QColor::fromRgbF(float(g), float(g), float(g), float(a));
}

// A small box blur on every channel: edges a pixel or two wide, so shrinking
// the picture by sampling (as the overlay does) cannot drop a thin line.
QImage softened(const QImage& image, int radius)
{
    QImage in = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(in.size(), in.format());
    const int w = in.width(), h = in.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue; // clear outside the picture
                    const QRgb px = in.pixel(sx, sy);
                    sum[0] += qRed(px);
                    sum[1] += qGreen(px);
                    sum[2] += qBlue(px);
                    sum[3] += qAlpha(px);
                }
            }
            const int all = (2 * radius + 1) * (2 * radius + 1);
            out.setPixel(x, y, qRgba(sum[0] / all, sum[1] / all, sum[2] / all, sum[3] / all));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

// A soft round glow that fades to nothing at the edge of the square.
QImage radial(int size, const QColor& inner, const QColor& outer)
{
    return paint(size, size, [&](QPainter& p) {
        QRadialGradient g(QPointF(size / 2.0, size / 2.0), size / 2.0);
        g.setColorAt(0, inner);
        g.setColorAt(0.2, alpha(inner, inner.alphaF() * 0.8));
        g.setColorAt(0.45, alpha(inner, inner.alphaF() * 0.45));
        g.setColorAt(1, outer);
        p.setBrush(g);
        p.drawEllipse(QRectF(0, 0, size, size));
    });
}

// A flake is shown at 9 to 15 pixels, a quarter of this picture or less, so
// the shape has to survive being shrunk: six thick arms, one pair of short
// branches near each tip, soft edges, and a faint halo that stays inside the
// arms. Fine twigs or a bright halo turn into a grey blob or a "#".
QImage crystal(int s)
{
    QImage sharp = paint(s, s, [&](QPainter& p) {
        const QPointF c(s / 2.0, s / 2.0);
        QRadialGradient halo(c, s * 0.3);
        halo.setColorAt(0, grey(1, 0.35));
        halo.setColorAt(1, grey(1, 0));
        p.setBrush(halo);
        p.drawEllipse(c, s * 0.3, s * 0.3);
        const double armLength = s * 0.42;
        QPainterPath arms;
        QPainterPath branches;
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3 + kPi / 6;
            const QPointF dir(std::cos(a), std::sin(a));
            arms.moveTo(c);
            arms.lineTo(c + dir * armLength);
            const QPointF base = c + dir * (armLength * 0.58);
            for (const double side : {-0.8, 0.8}) {
                branches.moveTo(base);
                branches.lineTo(base + QPointF(std::cos(a + side), std::sin(a + side)) * (armLength * 0.3));
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(grey(1, 1), s * 0.085, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arms);
        p.setPen(QPen(grey(1, 0.9), s * 0.06, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(branches);
        p.setPen(Qt::NoPen);
        p.setBrush(grey(1, 1));
        p.drawEllipse(c, s * 0.09, s * 0.09);
    });
    return softened(sharp, 1);
}

// Fireflies are drawn at a sixth of this picture or less (4 to 10 pixels),
// so the light fills most of it: a bright body to a third of the radius, the
// glow still strong at two thirds, then a short soft fade to the edge.
QImage firefly(int s)
{
    const QColor inner = QColor::fromRgbF(1.0f, 0.82f, 0.45f, 1.0f);
    return paint(s, s, [&](QPainter& p) {
        QRadialGradient g(QPointF(s / 2.0, s / 2.0), s / 2.0);
        g.setColorAt(0, inner);
        g.setColorAt(0.35, alpha(inner, 0.95));
        g.setColorAt(0.65, alpha(inner, 0.6));
        g.setColorAt(0.85, alpha(QColor::fromRgbF(1.0f, 0.76f, 0.35f), 0.2));
        g.setColorAt(1, QColor::fromRgbF(1.0f, 0.7f, 0.25f, 0.0f));
        p.setBrush(g);
        p.drawEllipse(QRectF(0, 0, s, s));
    });
}

QImage streak(int w, int h)
{
    return paint(w, h, [&](QPainter& p) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(w * 0.25, 0, w * 0.5, h), w * 0.2, w * 0.2);
        QLinearGradient g(QPointF(0, 0), QPointF(0, h));
        g.setColorAt(0, grey(0.9, 0));
        g.setColorAt(0.6, grey(0.92, 0.35));
        g.setColorAt(1, grey(0.98, 0.9));
        p.setBrush(g);
        p.drawPath(shape);
    });
}

QImage leaf(int s)
{
    return paint(s, s, [&](QPainter& p) {
        // A maple leaf: the right half's outline, mirrored for the left.
        static const QPointF right[] = {{0.50, 0.04}, {0.56, 0.17}, {0.62, 0.14}, {0.60, 0.31}, {0.70, 0.33},
                                        {0.94, 0.24}, {0.87, 0.40}, {0.93, 0.45}, {0.77, 0.53}, {0.80, 0.61},
                                        {0.86, 0.74}, {0.70, 0.70}, {0.63, 0.77}, {0.53, 0.72}};
        QPolygonF outline;
        for (const QPointF& pt : right)
            outline << pt * s;
        for (int i = int(std::size(right)) - 1; i >= 1; --i)
            outline << QPointF((1.0 - right[i].x()) * s, right[i].y() * s);
        p.setBrush(grey(1, 0.92));
        p.drawPolygon(outline);
        const QPointF base(0.5 * s, 0.7 * s);
        p.setPen(QPen(grey(0.55, 0.55), std::max(0.8, s * 0.018)));
        for (const QPointF& tip : {QPointF(0.5, 0.1), QPointF(0.88, 0.28), QPointF(0.12, 0.28), QPointF(0.8, 0.7), QPointF(0.2, 0.7)})
            p.drawLine(base, tip * (s * 0.85) + base * 0.15);
        p.setPen(QPen(grey(0.6, 0.8), std::max(1.0, s * 0.03), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(base, QPointF(0.5 * s, 0.95 * s));
    });
}

QImage petal(int s)
{
    return paint(s, s, [&](QPainter& p) {
        // A blossom petal with the little notch at its tip.
        QPainterPath shape;
        shape.moveTo(s * 0.5, s * 0.92);
        shape.cubicTo(s * 0.05, s * 0.7, s * 0.1, s * 0.18, s * 0.38, s * 0.1);
        shape.quadTo(s * 0.46, s * 0.08, s * 0.5, s * 0.18);
        shape.quadTo(s * 0.54, s * 0.08, s * 0.62, s * 0.1);
        shape.cubicTo(s * 0.9, s * 0.18, s * 0.95, s * 0.7, s * 0.5, s * 0.92);
        shape.closeSubpath();
        QRadialGradient g(QPointF(s * 0.5, s * 0.75), s * 0.7);
        g.setColorAt(0, grey(0.94, 0.95));
        g.setColorAt(1, grey(1, 0.85));
        p.setBrush(g);
        p.drawPath(shape);
        p.setPen(QPen(grey(0.98, 0.4), std::max(0.7, s * 0.015)));
        p.drawLine(QPointF(s * 0.5, s * 0.86), QPointF(s * 0.5, s * 0.24));
    });
}

QImage cloud(int w, int h, double opacity, quint64 seed)
{
    return paint(w, h, [&](QPainter& p) {
        Rng rng(seed);
        // Big puffs in the middle, smaller ones at the ends, all fading out
        // well before the edges of the picture.
        const int puffs = 14;
        for (int i = 0; i < puffs; ++i) {
            const double t = (i + rng.range(0.2, 0.8)) / puffs;
            const double swell = std::sin(t * kPi);
            const double r = std::min(w * (0.08 + 0.14 * swell) * rng.range(0.8, 1.1), h * 0.42);
            const QPointF c(w * (0.14 + 0.72 * t), h * (0.52 + rng.range(-0.04, 0.04)));
            const double a = opacity * (0.55 + 0.45 * swell);
            QRadialGradient g(c, r);
            g.setColorAt(0, grey(1, a));
            g.setColorAt(0.55, grey(1, a / 2));
            g.setColorAt(1, grey(1, 0));
            p.setBrush(g);
            p.drawEllipse(c, r, r);
        }
    });
}

} // namespace

QList<QPair<QString, QImage>> ParticleImages::all()
{
    return {
        {QStringLiteral("snow-soft"), radial(48, grey(1, 0.95), grey(1, 0))},
        {QStringLiteral("snow-crystal"), crystal(48)},
        {QStringLiteral("rain"), streak(6, 48)},
        {QStringLiteral("leaf"), leaf(56)},
        {QStringLiteral("petal"), petal(40)},
        {QStringLiteral("firefly"), firefly(64)},
        {QStringLiteral("mist"), cloud(420, 200, 0.16, 11)},
        {QStringLiteral("cloud"), cloud(520, 240, 0.22, 23)},
        {QStringLiteral("dust"), radial(12, grey(1, 0.5), grey(1, 0))},
    };
}
