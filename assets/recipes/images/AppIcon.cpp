/*
 * Paints a square icon of the requested pixel size and returns it as non-premultiplied ARGB with
 * transparent corners. The layers go on back to front: tile, light, flake shadow, flake, centre
 * dot. Sizes below 32 drop the margin and the shadow and take a larger, thicker flake, so the
 * shape stays readable in few pixels.
 */
#include "AppIcon.h"

#include "Colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds bare strokes, not a filled shape, so the caller must set a pen. The first arm points
// straight up, as -pi/2 is up when y grows downwards, and the others follow every 60 degrees. With
// radius 100 and detail on, twigs leave each arm at 42 and 70, with lengths 30 and 22.
QPainterPath snowflake(QPointF c, double radius, bool detailed)
{
    QPainterPath flake;
    for (int i = 0; i < 6; ++i) {
        const double a = -kPi / 2 + i * kPi / 3;
        const QPointF dir(std::cos(a), std::sin(a));
        flake.moveTo(c);
        flake.lineTo(c + dir * radius);
        const int branches = detailed ? 2 : 1;
        for (int b = 0; b < branches; ++b) {
            const double at = detailed ? (b == 0 ? 0.42 : 0.7) : 0.55;
            const double len = detailed ? (b == 0 ? 0.3 : 0.22) : 0.32;
            const QPointF base = c + dir * (radius * at);
            for (const double side : {-0.8, 0.8}) {
                flake.moveTo(base);
                flake.lineTo(base + QPointF(std::cos(a + side), std::sin(a + side)) * (radius * len));
            }
        }
    }
    return flake;
}

} // namespace

QImage AppIcon::render(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double s = size;
    const bool small = size < 32;
    // Night-blue rounded square with a soft light at the top.
    const double inset = small ? 0.0 : s * 0.06;
    const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0, rgb(0x3a6ab8));
    bg.setColorAt(1, rgb(0x15224e));
    p.setBrush(bg);
    p.drawRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
    QRadialGradient light(QPointF(s * 0.5, s * 0.3), s * 0.55);
    light.setColorAt(0, alpha(rgb(0x9cc8ff), 0.45));
    light.setColorAt(1, alpha(rgb(0x9cc8ff), 0));
    p.setBrush(light);
    p.drawRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
    // The snowflake, with a faint shadow.
    const QPointF c(s * 0.5, s * 0.5);
    const double radius = tile.width() * (small ? 0.4 : 0.34);
    // The lower bound keeps strokes visible at tiny sizes: 16 gives 1.6 instead of 1.44, while 256
    // gives 11.52.
    const double width = std::max(small ? 1.6 : 1.2, s * (small ? 0.09 : 0.045));
    const QPainterPath flake = snowflake(c, radius, size >= 48);
    p.setBrush(Qt::NoBrush);
    if (!small) {
        p.setPen(QPen(alpha(rgb(0x0a1030), 0.35), width * 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(flake.translated(0, s * 0.012));
    }
    p.setPen(QPen(rgb(0xf4f9ff), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(flake);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xf4f9ff));
    p.drawEllipse(c, width * 1.1, width * 1.1);
    // Painting must be over before the pixels are converted.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
