/*
 * Draws composite scenery straight onto the Canvas it is given, placing each piece by the
 * coordinates and sizes its caller supplies. The class holds no data, so nothing carries over from
 * one call to the next except what is already on the canvas. Scene painters call these functions
 * between their own background and foreground steps, and that position in the sequence decides
 * what a piece covers and what later covers it.
 */
#pragma once

#include "Canvas.h"

// Larger pieces that several scenes share: rooms, hearths, shelves, bridges,
// rows of houses. Built from the Canvas toolkit.
class SceneParts {
public:
    // Rooms
    static void woodWall(Canvas& c, const QRectF& r, const QColor& base, double plank, bool vertical);
    static void wallpaper(Canvas& c, const QRectF& r, const QColor& base, const QColor& stripe);
    static void floorboards(Canvas& c, const QRectF& r, const QColor& base, double vanishX);
    static void rug(Canvas& c, const QRectF& r, const QColor& base, const QColor& border);
    static void fire(Canvas& c, const QRectF& r, double strength);
    static void fireplace(Canvas& c, const QRectF& r, const QColor& stone, const QColor& mantel);
    static void bookshelf(Canvas& c, const QRectF& r, const QColor& wood, int shelves, double darkness);
    static void armchair(Canvas& c, QPointF base, double size, const QColor& fabric);
    static void christmasTree(Canvas& c, double x, double baseY, double height);
    static void present(Canvas& c, const QRectF& r, const QColor& paper, const QColor& ribbon);
    static void mug(Canvas& c, QPointF base, double size, const QColor& color);
    static void candle(Canvas& c, QPointF base, double size);
    static void windowFrame(Canvas& c, const QRectF& glass, const QColor& wood, int panesX, int panesY,
                            bool arched);
    static void garland(Canvas& c, QPointF from, QPointF to, double sag, bool lights);
    static void stringLights(Canvas& c, QPointF from, QPointF to, double sag, int bulbs);

    // Outdoors
    static void stoneBridge(Canvas& c, double x0, double x1, double deckY, double archBottom, const QColor& stone,
                            const QColor& snow);
    static void houseRow(Canvas& c, double baseY, double x0, double x1, double scale, const QList<QColor>& walls,
                         const QList<QColor>& roofs, const QColor& snow, double litChance, double glow);
    static void church(Canvas& c, double x, double baseY, double scale, const QColor& wall, const QColor& roof,
                       const QColor& snow);
    static void fence(Canvas& c, double x0, double x1, double baseY, double height, const QColor& wood,
                      const QColor& snow);
    static void boat(Canvas& c, QPointF centre, double length, const QColor& hull, bool sail);
    static void windmill(Canvas& c, double x, double baseY, double height, const QColor& body, const QColor& roof,
                         double bladeAngle);
    // Leaving out snow passes a default-constructed QColor, which is invalid rather than black, so
    // it can be told apart from a real colour.
    static void rock(Canvas& c, QPointF base, double width, double height, const QColor& color,
                     const QColor& snow = QColor());
    // The near end comes first, each end followed by its own width, so the perspective lies in the
    // caller's numbers: the sunlit forest passes 620 at y 1640 and 60 at y 1180. Callers give bend
    // either sign, or 0.
    static void path(Canvas& c, QPointF near, double nearWidth, QPointF far, double farWidth, const QColor& color,
                     double bend);
    static void cobbles(Canvas& c, const QRectF& r, const QColor& base, double horizonY);
};
