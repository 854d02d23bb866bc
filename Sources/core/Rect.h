#pragma once

#include "core/Point.h"
#include "core/Size.h"

// A rectangle in logical points, y up, origin at its lower-left corner for a
// positive size. Model geometry uses this, never QRect.
//
// Rules: containment is half-open (a point on the max edges is outside);
// rectangles that do not meet intersect in the null rectangle, which is not
// the same as an empty one (two rectangles sharing an edge meet in a zero-wide
// rectangle). Negative sizes are read as their standardized form.
struct Rect
{
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    static Rect null();
    static constexpr Rect zero() { return Rect(); }

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;  // never negative
    double height() const; // never negative

    bool isNull() const;
    // Null, or no area.
    bool isEmpty() const;
    Rect standardized() const;

    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    // True when the two share some area.
    bool intersects(const Rect& other) const;
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; the null rectangle is ignored.
    Rect united(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;

    friend bool operator==(const Rect& a, const Rect& b);
};
