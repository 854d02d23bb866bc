/*
 * Turns symbol names into icons. A static table maps each name to a theme icon name, possibly
 * empty, and a function that paints the symbol in a 24-unit box. drawn() is the root of the kit's
 * own pictures: it sets scale, pen and brush, then runs that function. drawnIcon() and menuIcon()
 * wrap its images, while icon() prefers the theme and falls back to drawnIcon(). drawnIcon() and
 * icon() share one cache without a lock and build pixmaps, so they belong on the GUI thread.
 */
#include "Tarvo/Kit/SymbolIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {

// Every drawing works in a 24 x 24 box with strokes of 1.7 and round ends.
using Draw = std::function<void(QPainter&)>;

// Joins three circles and a base with fully rounded ends (radius 2.75, half its 5.5 height).
// Points are scaled first and moved second: with dx 1, dy 1.5 and s 0.95 the first circle's centre
// (8.5, 12.5) lands at (9.075, 13.375).
QPainterPath cloudPath(qreal dx = 0, qreal dy = 0, qreal s = 1)
{
    QPainterPath path;
    // Winding fill counts overlapping areas as inside; the default odd-even rule would turn some
    // of them into holes.
    path.setFillRule(Qt::WindingFill);
    auto circle = [&](qreal cx, qreal cy, qreal r) {
        path.addEllipse(QPointF(dx + cx * s, dy + cy * s), r * s, r * s);
    };
    // The two outer circles and the base all end at y = 16.5, which gives the cloud its flat
    // underside.
    circle(8.5, 12.5, 4);
    circle(13, 9.5, 5);
    circle(17, 13, 3.5);
    path.addRoundedRect(QRectF(dx + 4.5 * s, dy + 11 * s, 16 * s, 5.5 * s), 2.75 * s, 2.75 * s);
    // Merges the shapes into one outline; otherwise the stroke would also follow the arcs that
    // cross inside the cloud.
    return path.simplified();
}

// Gives an outline only while the painter has no brush, as drawn() sets it. Unshifted, the cloud
// spans y 4.5 to 16.5; a negative dy lifts it to make room below.
void strokeCloud(QPainter& p, qreal dy = 0)
{
    p.drawPath(cloudPath(0, dy));
}

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// The centre is the control point of all four curves, which pulls the sides inwards between the
// points at distance r.
void star(QPainter& p, qreal cx, qreal cy, qreal r)
{
    // A four-pointed sparkle with curved sides, filled.
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.quadTo(cx, cy, cx + r, cy);
    path.quadTo(cx, cy, cx, cy + r);
    path.quadTo(cx, cy, cx - r, cy);
    path.quadTo(cx, cy, cx, cy - r);
    // The brush change is undone so that shapes drawn afterwards stay unfilled.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPath(path);
    p.restore();
}

// Draws two barbs back from the tip. Since y grows downwards, angle 0 points right and 90 points
// down: for tip (12, 17), angle 90 and size 4, back is (0, -4) and side is (-3.2, 0), so the barbs
// end at (8.8, 13) and (15.2, 13).
void arrowHead(QPainter& p, QPointF tip, qreal angleDeg, qreal size = 4)
{
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.8, std::cos(a) * size * 0.8);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
}

// One table entry. An empty theme name means that the symbol is always drawn by the kit.
struct Symbol
{
    QString theme;
    Draw draw;
};

// Built on the first call and constant afterwards, so iterators into it stay valid and can be
// compared across calls.
const QHash<QString, Symbol>& symbols()
{
    static const QHash<QString, Symbol> map = {
        {QStringLiteral("snowflake"), {QStringLiteral("weather-snow-symbolic"), [](QPainter& p) {
             // One arm with its two barbs, drawn upwards from the centre six times; each restore()
             // undoes the turn, so the angles do not add up.
             for (int i = 0; i < 6; ++i) {
                 p.save();
                 p.translate(12, 12);
                 p.rotate(i * 60.0);
                 line(p, 0, 0, 0, -10);
                 line(p, 0, -6, -3, -8.5);
                 line(p, 0, -6, 3, -8.5);
                 p.restore();
             }
         }}},
        {QStringLiteral("arrow.clockwise"), {QStringLiteral("view-refresh"), [](QPainter& p) {
             // Clockwise from two o'clock round to the top, the head pointing on.
             p.drawArc(QRectF(4, 4, 16, 16), 50 * 16, -320 * 16);
             // The arc ends at 50 - 320 = -270 degrees, the top point (12, 4), where clockwise
             // motion heads right: hence angle 0, with the tip 2 units past the end.
             arrowHead(p, QPointF(14, 4), 0, 3.8);
         }}},
        {QStringLiteral("photo.on.rectangle.angled"), {QStringLiteral("image-x-generic"), [](QPainter& p) {
             p.save();
             // The origin moves to the middle of the box before the turn, so the back picture
             // tilts about that point. The front one is drawn after restore() and stays level.
             p.translate(12, 12);
             p.rotate(-10);
             p.drawRoundedRect(QRectF(-8.5, -7.5, 15, 12), 1.5, 1.5);
             p.restore();
             p.drawRoundedRect(QRectF(6, 8, 15, 12), 1.5, 1.5);
             QPainterPath hill;
             hill.moveTo(7.5, 18.5);
             hill.lineTo(12, 13.5);
             hill.lineTo(15, 16.5);
             hill.lineTo(16.5, 15);
             hill.lineTo(19.5, 18.5);
             p.drawPath(hill);
             p.drawEllipse(QPointF(17.5, 11.5), 1, 1);
         }}},
        {QStringLiteral("slider.horizontal.3"), {QStringLiteral("configure"), [](QPainter& p) {
             // The x positions of the knobs on the rows at y = 6, 12 and 18.
             const qreal knobs[3] = {15, 8, 13};
             for (int i = 0; i < 3; ++i) {
                 const qreal y = 6 + i * 6;
                 line(p, 3, y, 21, y);
                 p.save();
                 p.setBrush(p.pen().color());
                 p.drawEllipse(QPointF(knobs[i], y), 2.2, 2.2);
                 p.restore();
             }
         }}},
        {QStringLiteral("display"), {QStringLiteral("video-display"), [](QPainter& p) {
             p.drawRoundedRect(QRectF(2.5, 4, 19, 12.5), 1.5, 1.5);
             line(p, 12, 16.5, 12, 20);
             line(p, 8, 20.5, 16, 20.5);
         }}},
        {QStringLiteral("speaker.wave.2"), {QStringLiteral("audio-volume-medium"), [](QPainter& p) {
             QPainterPath body;
             body.moveTo(3, 9.5);
             body.lineTo(6.5, 9.5);
             body.lineTo(11, 5.5);
             body.lineTo(11, 18.5);
             body.lineTo(6.5, 14.5);
             body.lineTo(3, 14.5);
             body.closeSubpath();
             p.drawPath(body);
             // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock,
             // so both waves run from -50 to +50 degrees and open towards the speaker.
             p.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
             p.drawArc(QRectF(9, 4.5, 14, 15), -50 * 16, 100 * 16);
         }}},
        {QStringLiteral("rectangle.inset.filled"), {QString(), [](QPainter& p) {
             p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2.5, 2.5);
             // Filled straight from the pen's colour, so the painter's brush needs no change and
             // the block gets no outline.
             p.fillRect(QRectF(6, 8, 12, 8), p.pen().color());
         }}},
        {QStringLiteral("macwindow"), {QStringLiteral("preferences-system-windows"), [](QPainter& p) {
             p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2, 2);
             line(p, 2.5, 8.5, 21.5, 8.5);
             // The round pen paints each point as a dot as wide as the stroke, at x = 5.2, 7.6 and
             // 10.
             for (int i = 0; i < 3; ++i)
                 p.drawPoint(QPointF(5.2 + i * 2.4, 6.3));
         }}},
        {QStringLiteral("moon"), {QStringLiteral("weather-clear-night"), [](QPainter& p) {
             QPainterPath disc;
             disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
             QPainterPath bite;
             bite.addEllipse(QPointF(17, 8), 7.5, 7.5);
             // Cutting the second circle out of the first leaves one crescent outline, open to the
             // upper right; stroking both circles would show them whole.
             p.drawPath(disc.subtracted(bite));
         }}},
        {QStringLiteral("timer"), {QStringLiteral("chronometer"), [](QPainter& p) {
             p.drawEllipse(QPointF(12, 13), 8, 8);
             line(p, 12, 13, 12, 8.5);
             line(p, 12, 13, 15, 15);
             line(p, 10, 2.5, 14, 2.5);
             line(p, 12, 2.5, 12, 5);
         }}},
        {QStringLiteral("arrow.down.circle"), {QStringLiteral("download"), [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             line(p, 12, 6.5, 12, 17);
             arrowHead(p, QPointF(12, 17), 90, 4);
         }}},
        {QStringLiteral("ladybug"), {QStringLiteral("tools-report-bug"), [](QPainter& p) {
             p.drawEllipse(QRectF(5.5, 7, 13, 14.5));
             p.drawArc(QRectF(8.5, 3.5, 7, 7), 0, 180 * 16);
             line(p, 12, 7, 12, 21.5);
             line(p, 8.5, 4, 7, 2);
             line(p, 15.5, 4, 17, 2);
             p.save();
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(9, 12), 1, 1);
             p.drawEllipse(QPointF(15, 12), 1, 1);
             p.drawEllipse(QPointF(9.2, 16.8), 1, 1);
             p.drawEllipse(QPointF(14.8, 16.8), 1, 1);
             p.restore();
         }}},
        {QStringLiteral("pawprint"), {QString(), [](QPainter& p) {
             p.save();
             p.setBrush(p.pen().color());
             p.drawEllipse(QRectF(7.5, 12.5, 9, 8));
             p.drawEllipse(QRectF(3, 9, 4, 5));
             p.drawEllipse(QRectF(7, 4, 4, 5.5));
             p.drawEllipse(QRectF(13, 4, 4, 5.5));
             p.drawEllipse(QRectF(17, 9, 4, 5));
             p.restore();
         }}},
        {QStringLiteral("gift"), {QString(), [](QPainter& p) {
             p.drawRect(QRectF(4, 11, 16, 10));
             p.drawRect(QRectF(3, 7.5, 18, 3.5));
             line(p, 12, 7.5, 12, 21);
             // The two loops mirror each other. The left one starts and the right one ends at (12,
             // 5.5), where they touch above the ribbon.
             p.drawArc(QRectF(7, 3, 5, 5), 0, 270 * 16);
             p.drawArc(QRectF(12, 3, 5, 5), -90 * 16, 270 * 16);
         }}},
        {QStringLiteral("sparkles"), {QString(), [](QPainter& p) {
             star(p, 10, 13, 7.5);
             star(p, 18, 5.5, 3.5);
             star(p, 18.5, 18.5, 2.5);
         }}},
        {QStringLiteral("gearshape"), {QStringLiteral("preferences-system"), [](QPainter& p) {
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth * 2; ++i) {
                 // Each of the 16 steps covers 180 / 8 = 22.5 degrees, starting at the top because
                 // of the -90. Even steps run at radius 9.5 (a tooth), odd ones at 7.2 (a gap).
                 const qreal a0 = qDegreesToRadians(i * 180.0 / teeth - 90);
                 const qreal a1 = qDegreesToRadians((i + 1) * 180.0 / teeth - 90);
                 const qreal r = (i % 2 == 0) ? 9.5 : 7.2;
                 const QPointF p0(12 + r * std::cos(a0), 12 + r * std::sin(a0));
                 const QPointF p1(12 + r * std::cos(a1), 12 + r * std::sin(a1));
                 if (i == 0)
                     gear.moveTo(p0);
                 else
                     gear.lineTo(p0);
                 // p0 and p1 share a radius and make the flat of a tooth or gap. The next step's
                 // p0 has the same angle at the other radius, which makes the tooth's side.
                 gear.lineTo(p1);
             }
             // The last point is at the top on radius 7.2 and the first is there on 9.5, so
             // closing draws the one side still open.
             gear.closeSubpath();
             p.drawPath(gear);
             p.drawEllipse(QPointF(12, 12), 3, 3);
         }}},
        {QStringLiteral("power"), {QStringLiteral("system-shutdown"), [](QPainter& p) {
             // The arc runs from 120 to 420 degrees, that is 60, which leaves a 60-degree gap at
             // the top for the line to pass through.
             p.drawArc(QRectF(4, 4.5, 16, 16), 120 * 16, 300 * 16);
             line(p, 12, 2.5, 12, 11);
         }}},
        {QStringLiteral("cloud"), {QStringLiteral("weather-overcast"), [](QPainter& p) { strokeCloud(p, 1.5); }}},
        {QStringLiteral("cloud.rain"), {QStringLiteral("weather-showers"), [](QPainter& p) {
             // Lifts the cloud's underside from y = 16.5 to 13.5, so that the drops starting at
             // 16.5 stay clear of it.
             strokeCloud(p, -3);
             for (int i = 0; i < 3; ++i)
                 line(p, 8 + i * 4, 16.5, 6.8 + i * 4, 20.5);
         }}},
        {QStringLiteral("cloud.bolt.rain"), {QStringLiteral("weather-storm"), [](QPainter& p) {
             strokeCloud(p, -3);
             QPainterPath bolt;
             bolt.moveTo(13.5, 15);
             bolt.lineTo(11, 19);
             bolt.lineTo(13.5, 19);
             bolt.lineTo(11.5, 22.5);
             p.drawPath(bolt);
             line(p, 7.5, 16.5, 6.5, 19.5);
             line(p, 17.5, 16.5, 16.5, 19.5);
         }}},
        {QStringLiteral("cloud.fog"), {QStringLiteral("weather-fog"), [](QPainter& p) {
             strokeCloud(p, -3);
             line(p, 4, 17.5, 20, 17.5);
             line(p, 6, 21, 18, 21);
         }}},
        {QStringLiteral("cloud.snow"), {QStringLiteral("weather-snow"), [](QPainter& p) {
             strokeCloud(p, -3);
             p.save();
             // The pen still strokes the filled flakes, so each has a radius of 0.9 + 0.85 = 1.75;
             // the lowest, at y = 21.8, still fit in the box.
             p.setBrush(p.pen().color());
             for (const QPointF& c : {QPointF(8, 17.5), QPointF(12, 19.5), QPointF(16, 17.5), QPointF(10, 21.8),
                                      QPointF(14, 21.8)})
                 p.drawEllipse(c, 0.9, 0.9);
             p.restore();
         }}},
        {QStringLiteral("cloud.sun"), {QStringLiteral("weather-few-clouds"), [](QPainter& p) {
             // The sun's circle is left open from 230 round to 30 degrees, the side facing the
             // cloud: the cloud is not filled and would not hide it.
             p.drawArc(QRectF(4, 3, 8, 8), 30 * 16, 200 * 16);
             line(p, 8, 0.8, 8, 1.6);
             line(p, 1.8, 7, 2.6, 7);
             line(p, 3.6, 2.6, 4.2, 3.2);
             p.drawPath(cloudPath(1, 1.5, 0.95));
         }}},
        {QStringLiteral("sun.max"), {QStringLiteral("weather-clear"), [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(12, 12);
                 // Each ray is drawn straight up in a coordinate system turned by 45 degrees more
                 // than the last, and starts 3 units outside the disc.
                 p.rotate(i * 45.0);
                 line(p, 0, -7.5, 0, -10);
                 p.restore();
             }
         }}},
        {QStringLiteral("leaf"), {QString(), [](QPainter& p) {
             QPainterPath leaf;
             leaf.moveTo(4, 20);
             leaf.cubicTo(3, 10, 10, 4, 20.5, 3.5);
             leaf.cubicTo(21, 14, 14, 20.5, 4, 20);
             p.drawPath(leaf);
             line(p, 4, 20, 14, 10);
         }}},
        {QStringLiteral("camera.macro"), {QString(), [](QPainter& p) {
             QPainterPath bloom;
             bloom.moveTo(7, 5);
             bloom.lineTo(9.5, 8);
             bloom.lineTo(12, 4);
             bloom.lineTo(14.5, 8);
             bloom.lineTo(17, 5);
             bloom.cubicTo(17.5, 10, 16, 13, 12, 13);
             bloom.cubicTo(8, 13, 6.5, 10, 7, 5);
             p.drawPath(bloom);
             line(p, 12, 13, 12, 21);
             // The two quarter arcs are leaves that meet the stem at the same point, (12, 17.5).
             p.drawArc(QRectF(12, 14, 7, 7), 90 * 16, 90 * 16);
             p.drawArc(QRectF(5, 14, 7, 7), 0, 90 * 16);
         }}},
        {QStringLiteral("info.circle"), {QStringLiteral("help-about"), [](QPainter& p) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             line(p, 12, 11, 12, 16.5);
             p.save();
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(12, 7.8), 0.6, 0.6);
             p.restore();
         }}},
        {QStringLiteral("wand.and.stars"), {QString(), [](QPainter& p) {
             line(p, 3.5, 20.5, 15, 9);
             star(p, 17, 7, 4);
             star(p, 8, 5, 2.5);
             star(p, 19.5, 16, 2.5);
         }}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("emblem-ok-symbolic"), [](QPainter& p) {
             QPainterPath disc;
             disc.addEllipse(QPointF(12, 12), 9.5, 9.5);
             QPainterPath tick;
             tick.moveTo(7.5, 12.5);
             tick.lineTo(10.5, 15.5);
             tick.lineTo(16.5, 8.5);
             // The tick is an open line without area. The stroker turns it into a shape 2.2 wide
             // that can be subtracted from the disc.
             QPainterPathStroker stroker;
             stroker.setWidth(2.2);
             stroker.setCapStyle(Qt::RoundCap);
             stroker.setJoinStyle(Qt::RoundJoin);
             // The tick is a hole in the disc, so whatever lies behind the icon shows through it.
             p.fillPath(disc.subtracted(stroker.createStroke(tick)), p.pen().color());
         }}},
        {QStringLiteral("hand.draw"), {QString(), [](QPainter& p) {
             QPainterPath squiggle;
             squiggle.moveTo(3, 17);
             squiggle.cubicTo(6, 9, 9, 9, 9, 14);
             squiggle.cubicTo(9, 19, 13, 19, 14.5, 13);
             p.drawPath(squiggle);
             // The pen drawing it.
             QPainterPath pen;
             // The pen's outline starts where the squiggle ends, at (14.5, 13), so the two join.
             pen.moveTo(14.5, 13);
             pen.lineTo(20, 4.5);
             pen.lineTo(22, 6);
             pen.lineTo(16.5, 14.5);
             pen.closeSubpath();
             p.drawPath(pen);
         }}},
    };
    return map;
}

// Identifies a cached icon. `themed` keeps the results of icon() apart from those of drawnIcon()
// for the same name and colour.
struct CacheKey
{
    QString name;
    QRgb color;
    bool themed;
    friend bool operator==(const CacheKey& a, const CacheKey& b)
    {
        return a.name == b.name && a.color == b.color && a.themed == b.themed;
    }
};

// Must cover the same fields as operator==, so that equal keys get equal hashes; QHash finds it by
// argument-dependent lookup, so it stays in the key's namespace.
size_t qHash(const CacheKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.color, key.themed);
}

// Holds one entry for each name, colour and kind asked for. Entries are not removed, so the set of
// colours in use decides its size.
QHash<CacheKey, QIcon>& iconCache()
{
    static QHash<CacheKey, QIcon> cache;
    return cache;
}

} // namespace

// Runs the symbol's drawing on a transparent square. An unknown name or a side of zero or less
// gives a null image.
QImage SymbolIcon::drawn(const QString& symbolName, int side, const QColor& color)
{
    const auto it = symbols().constFind(symbolName);
    if (it == symbols().cend() || side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke scales along with the shape: at side 48 the factor is 2 and the 1.7 pen becomes
    // 3.4 pixels wide.
    p.scale(side / 24.0, side / 24.0);
    QPen pen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    it->draw(p);
    return image;
}

QIcon SymbolIcon::drawnIcon(const QString& symbolName, const QColor& color)
{
    // Unknown names are turned away before the cache is touched, so they leave no empty entries in
    // it.
    if (!isKnown(symbolName))
        return {};
    const CacheKey key{symbolName, color.rgba(), false};
    auto& cache = iconCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QIcon icon;
    // Each size is drawn anew from the shapes rather than scaled from one picture, so edges stay
    // crisp.
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(drawn(symbolName, side, color)));
    cache.insert(key, icon);
    return icon;
}

// Not cached: each call reads the current pixel ratio and draws again.
QIcon SymbolIcon::menuIcon(const QString& symbolName, const QColor& color)
{
    if (!isKnown(symbolName))
        return {};
    // One picture only: a menu that is exported to the tray and drawn by the
    // panel takes whichever size it finds, so there must be just the one.
    // Sharp on a dense screen: the picture carries the screen's pixel ratio.
    const qreal dpr = qApp ? std::max<qreal>(1, qApp->devicePixelRatio()) : 1;
    // At a ratio of 1.5 this draws 16 * 1.5 = 24 pixels a side.
    QImage image = drawn(symbolName, qRound(menuSide * dpr), color);
    // Without the ratio on the image, those 24 pixels would count as a 24-unit icon instead of a
    // sharper one of 16.
    image.setDevicePixelRatio(dpr);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// Chooses between theme and drawing on the first call for a name and colour, then returns the
// cached choice. A theme icon keeps its own colours; `color` affects only the drawing.
QIcon SymbolIcon::icon(const QString& symbolName, const QColor& color)
{
    if (!isKnown(symbolName))
        return {};
    const CacheKey key{symbolName, color.rgba(), true};
    auto& cache = iconCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QString theme = themeName(symbolName);
    // The fallback is made first and replaced if the theme has the icon. This call may insert into
    // the same cache: the reference to it stays valid, but an iterator taken earlier might not.
    QIcon icon = drawnIcon(symbolName, color);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        icon = QIcon::fromTheme(theme);
    cache.insert(key, icon);
    return icon;
}

bool SymbolIcon::isKnown(const QString& symbolName)
{
    return symbols().contains(symbolName);
}

// An unknown name yields a default entry and so an empty string, just like a known symbol without
// a theme name; isKnown() tells the two apart.
QString SymbolIcon::themeName(const QString& symbolName)
{
    return symbols().value(symbolName).theme;
}

QStringList SymbolIcon::symbolNames()
{
    QStringList names = symbols().keys();
    // QHash keeps its keys in no particular order, so sorting makes the result repeatable.
    names.sort();
    return names;
}
