/*
 * Keeps a picture, a painter and a seeded generator together behind a set of drawing calls, so a
 * scene is built by making those calls one after another on the same object. Paint goes down in
 * call order, so far things come first and nearer ones cover them. Land takes two steps: ridge and
 * smoothLine return a QPolygonF, and the fill calls and mountains take such a line as input.
 */
#pragma once

#include "Colors.h"
#include "House.h"
#include "Noise1D.h"
#include "Rng.h"
#include "Stop.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

// The drawing toolkit every scene is composed from: one picture, one painter,
// one seeded generator. Coordinates are pixels of the picture, y down.
class Canvas {
public:
    // Both sizes must be positive: a QImage with a zero or negative side is null, and a QPainter
    // cannot draw on it.
    Canvas(int width, int height, quint64 seed);

    // Hands out the live painter by reference. A pen, brush, clip or transform set through it
    // stays set for later drawing, so wrap temporary changes in save() and restore().
    QPainter& p() { return m_painter; }
    // Also a reference: numbers taken here advance the canvas's own sequence, so an extra draw
    // early in a scene changes what comes after it.
    Rng& rng() { return m_rng; }
    // A double, so that fractions of the picture are not cut by integer division: at width 1920,
    // w() / 7 is about 274.29, where int arithmetic would give 274.
    double w() const { return m_image.width(); }
    double h() const { return m_image.height(); }
    QImage finish();

    // Skies and light
    void linear(const QRectF& r, const QList<Stop>& stops);
    void glow(QPointF c, double radius, const QColor& color, double strength, bool additive = true);
    void ovalGlow(const QRectF& r, const QColor& color, double strength, bool additive = true);
    void stars(const QRectF& region, int count, double brightness);
    void moon(QPointF c, double r, const QColor& color, double glowStrength);
    void sun(QPointF c, double r, const QColor& core, const QColor& halo, double glowStrength);
    void cloud(QPointF c, double width, double height, const QColor& top, const QColor& bottom);
    void softClouds(const QRectF& region, int count, const QColor& color, double opacity);
    void aurora(double baseY, double height, const QColor& low, const QColor& high, double opacity);
    void rays(QPointF origin, double angleFrom, double angleTo, int count, double length, const QColor& color,
              double opacity);

    // Land
    QPolygonF ridge(double x0, double x1, double baseY, double amplitude, double wavelength, int octaves,
                    double sharpness = 0.0);
    QPolygonF smoothLine(double x0, double x1, double baseY, double amplitude, double wavelength);
    // Since y runs down from 0, the default bottom of -1 lies above the picture and cannot be
    // confused with an edge inside it.
    void fillUnder(const QPolygonF& line, const QBrush& brush, double bottom = -1);
    void fillUnderGradient(const QPolygonF& line, const QColor& top, const QColor& bottom, double yTop,
                           double yBottom);
    void mountains(const QPolygonF& ridgeLine, const QColor& body, const QColor& shade, const QColor& snow,
                   double snowDepth);
    void haze(double yTop, double yBottom, const QColor& c, double alphaTop, double alphaBottom);
    void fog(double y, double thickness, const QColor& c, double opacity, int puffs);
    void snowGround(double y, const QColor& light, const QColor& shadow, double amplitude);

    // Plants
    void pine(double x, double baseY, double height, const QColor& body, const QColor& snow = QColor(),
              double widthRatio = 0.42);
    // The default snow is an invalid QColor, which differs from black or transparent; House::snow
    // uses the same marker for a roof without snow.
    void pineRow(double baseY, double x0, double x1, double spacing, double hMin, double hMax,
                 const QColor& body, const QColor& snow = QColor(), double yJitter = 0);
    void tree(double x, double baseY, double height, const QColor& trunk, const QList<QColor>& foliage,
              double widthRatio = 0.75, double blobScale = 1.0);
    void bareTree(double x, double baseY, double height, const QColor& color, const QColor& snow = QColor());
    void bush(QPointF c, double r, const QList<QColor>& foliage);
    void flowers(const QRectF& region, const QList<QColor>& colours, int count, double rMin, double rMax);
    void grass(const QRectF& region, const QColor& color, int count, double hMin, double hMax);
    void reeds(double x0, double x1, double baseY, int count, double hMin, double hMax, const QColor& color);

    // Buildings and lights
    void house(const House& house);
    void litWindow(const QRectF& r, const QColor& frame, double strength = 1.0, bool cross = true);
    void darkWindow(const QRectF& r, const QColor& frame, const QColor& glass, bool cross = true);
    void lamp(double x, double baseY, double height, const QColor& post, double glowStrength = 1.0);
    void lantern(QPointF c, double size, const QColor& body, double glowStrength = 1.0);
    void smoke(QPointF from, double height, const QColor& color, double opacity);

    // Water
    void reflect(double horizon, double bottom, const QColor& tint, double tintTop, double tintBottom,
                 double ripple);
    void shimmer(const QRectF& area, const QColor& color, int count, double opacity);

    // Weather in the picture itself
    void snowfall(const QRectF& region, int count, double rMin, double rMax, double opacity);
    void rainStreaks(const QRectF& region, int count, double length, double slant, const QColor& color,
                     double opacity);

    // A layer painted at a fraction of the size and blown up: soft, fast.
    void soft(int divisor, double opacity, QPainter::CompositionMode mode,
              const std::function<void(QPainter&)>& draw);

    // Finishing
    void vignette(double strength, const QColor& color = QColor(0, 0, 0));

private:
    void restart();

    QImage m_image;
    // Must stay declared after m_image. Members are destroyed in reverse order, so the painter
    // goes first, and a QPainter must not outlive the image it paints on. A QPainter cannot be
    // copied, so neither can a Canvas.
    QPainter m_painter;
    Rng m_rng;
};
