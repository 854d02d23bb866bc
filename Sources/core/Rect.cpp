/*
 * Rectangle arithmetic that copes with negative sizes and with a null rectangle. The edges are
 * taken from the standardized form, and the operations on two rectangles work from those edges, so
 * a negative size acts like the positive rectangle covering the same ground. Null is marked by an
 * infinite origin and is sorted out before any calculation, since infinity would spoil the sums.
 */
#include "core/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

Rect Rect::null()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0.0, 0.0);
}

bool Rect::isNull() const
{
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isEmpty() const
{
    return isNull() || size.width == 0.0 || size.height == 0.0;
}

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    Rect r = *this;
    // The origin moves before the sign is turned, as it needs the negative width: x 10 with width
    // -4 becomes x 6 with width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const
{
    return standardized().origin.x;
}

double Rect::midX() const
{
    return minX() + width() / 2.0;
}

double Rect::maxX() const
{
    return minX() + width();
}

double Rect::minY() const
{
    return standardized().origin.y;
}

double Rect::midY() const
{
    return minY() + height() / 2.0;
}

double Rect::maxY() const
{
    return minY() + height();
}

double Rect::width() const
{
    return std::fabs(size.width);
}

double Rect::height() const
{
    return std::fabs(size.height);
}

bool Rect::contains(Point p) const
{
    if (isEmpty())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // Closed on all sides, unlike the test for a point, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const
{
    return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const double x0 = std::max(minX(), other.minX());
    const double x1 = std::min(maxX(), other.maxX());
    const double y0 = std::max(minY(), other.minY());
    const double y1 = std::min(maxY(), other.maxY());
    // Strictly less, so that 0 to 10 and 10 to 20 meet in a zero-wide rectangle at 10 instead of
    // null.
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::united(const Rect& other) const
{
    if (isNull())
        return other;
    if (other.isNull())
        return *this;
    // An empty rectangle that is not null still stretches the result to its position.
    const double x0 = std::min(minX(), other.minX());
    const double x1 = std::max(maxX(), other.maxX());
    const double y0 = std::min(minY(), other.minY());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    const Rect r = standardized();
    const Rect inset(r.origin.x + dx, r.origin.y + dy, r.size.width - 2.0 * dx, r.size.height - 2.0 * dy);
    // A width of 10 inset by 5 leaves an empty rectangle, by 6 the null one. Negative insets
    // enlarge.
    if (inset.size.width < 0 || inset.size.height < 0)
        return null();
    return inset;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

bool operator==(const Rect& a, const Rect& b)
{
    // Nulls are equal whatever their sizes or their other coordinate.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.standardized().origin == b.standardized().origin && a.standardized().size == b.standardized().size;
}
