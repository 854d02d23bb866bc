/*
 * Converts points and rectangles between three spaces: device pixels, Qt's logical coordinates and
 * global y-up points. A screen's top-left corner has the same coordinates in pixels and in Qt's
 * space, so a conversion finds the screen, then scales the offset from that corner by the screen's
 * ratio. Y-up points differ from Qt's only by a flip about the desktop's bottom edge, given in Qt
 * coordinates; so the way to pixels flips first and scales second, and the way back does the
 * reverse.
 */
#include "platform/x11/DesktopCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The squared distance from a point to a rectangle; 0 inside it.
double distanceTo(const QRectF& rect, const QPointF& point)
{
    // At most one of the outer terms is positive, and the 0.0 between them wins while the point
    // lies within the rectangle's span on that axis.
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

// The screen holding the point, else the nearest; null without screens.
template <typename Area>
const DesktopCoordinates::ScreenScale* holding(const QPointF& point,
                                               const std::vector<DesktopCoordinates::ScreenScale>& screens,
                                               Area area)
{
    // The result points into `screens`, so it is valid only as long as that vector is left alone.
    const DesktopCoordinates::ScreenScale* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DesktopCoordinates::ScreenScale& screen : screens) {
        const QRect r = area(screen);
        // Right and bottom edges are open: a point on a shared edge belongs
        // to the screen that starts there.
        const QRectF open(r.x(), r.y(), r.width(), r.height());
        if (point.x() >= open.left() && point.x() < open.right() && point.y() >= open.top()
            && point.y() < open.bottom())
            return &screen;
        const double distance = distanceTo(open, point);
        // Strictly less, so of two equally near screens the earlier in the list is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &screen;
        }
    }
    return best;
}

const DesktopCoordinates::ScreenScale* holdingNative(const QPointF& native,
                                                     const std::vector<DesktopCoordinates::ScreenScale>& screens)
{
    return holding(native, screens, [](const DesktopCoordinates::ScreenScale& s) { return s.native(); });
}

const DesktopCoordinates::ScreenScale* holdingQt(const QPointF& qt,
                                                 const std::vector<DesktopCoordinates::ScreenScale>& screens)
{
    return holding(qt, screens, [](const DesktopCoordinates::ScreenScale& s) { return s.logical; });
}

// Falls back to 1 for a ratio of zero or less, which nativeToQt() could not divide by.
double ratioOf(const DesktopCoordinates::ScreenScale* screen)
{
    return screen && screen->ratio > 0 ? screen->ratio : 1.0;
}

} // namespace

QRect DesktopCoordinates::ScreenScale::native() const
{
    if (!device.isEmpty())
        return device;
    const double r = ratio > 0 ? ratio : 1.0;
    return QRect(logical.topLeft(),
        QSize(int(std::lround(logical.width() * r)), int(std::lround(logical.height() * r))));
}

double DesktopCoordinates::desktopBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0.0;
    const QRect virtualGeometry = primary->virtualGeometry();
    // Not QRect::bottom(), which is y + height - 1 and would shift every flipped coordinate by
    // one.
    return double(virtualGeometry.y()) + double(virtualGeometry.height());
}

// The largest ratio among the screens, or 1 when there are none.
double DesktopCoordinates::devicePixelRatio()
{
    double ratio = 0.0;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio > 0 ? ratio : 1.0;
}

std::vector<DesktopCoordinates::ScreenScale> DesktopCoordinates::screenScales()
{
    std::vector<ScreenScale> out;
    // `device` stays empty here, so native() works the pixel size out from the ratio.
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back({screen->geometry(), screen->devicePixelRatio()});
    return out;
}

QRect DesktopCoordinates::nativeGeometry(const QScreen* screen)
{
    if (!screen)
        return {};
    return ScreenScale{screen->geometry(), screen->devicePixelRatio()}.native();
}

QPointF DesktopCoordinates::nativeToQt(const QPointF& native, const std::vector<ScreenScale>& screens)
{
    const ScreenScale* screen = holdingNative(native, screens);
    if (!screen)
        return native;
    const QPointF origin = screen->logical.topLeft();
    // With a screen starting at x = 1920 and a ratio of 2, pixel 2120 becomes 1920 + 200 / 2 =
    // 2020.
    return origin + (native - origin) / ratioOf(screen);
}

QPointF DesktopCoordinates::qtToNative(const QPointF& qt, const std::vector<ScreenScale>& screens)
{
    const ScreenScale* screen = holdingQt(qt, screens);
    if (!screen)
        return qt;
    const QPointF origin = screen->logical.topLeft();
    return origin + (qt - origin) * ratioOf(screen);
}

QRectF DesktopCoordinates::nativeToQt(const QRectF& native, const std::vector<ScreenScale>& screens)
{
    // The centre picks one screen for the whole rectangle, so one that spans two screens is still
    // scaled by a single ratio and keeps its proportions.
    const ScreenScale* screen = holdingNative(native.center(), screens);
    if (!screen)
        return native;
    const double ratio = ratioOf(screen);
    const QPointF origin = screen->logical.topLeft();
    return QRectF(origin + (native.topLeft() - origin) / ratio, native.size() / ratio);
}

QRectF DesktopCoordinates::qtToNative(const QRectF& qt, const std::vector<ScreenScale>& screens)
{
    const ScreenScale* screen = holdingQt(qt.center(), screens);
    if (!screen)
        return qt;
    const double ratio = ratioOf(screen);
    const QPointF origin = screen->logical.topLeft();
    return QRectF(origin + (qt.topLeft() - origin) * ratio, qt.size() * ratio);
}

QRect DesktopCoordinates::qtToNative(const QRect& qt)
{
    const QRectF native = qtToNative(QRectF(qt), screenScales());
    // Rounds outwards so that partly covered pixels count: at 1.5 from origin 0, x = 1 with width
    // 1 spans 1.5 to 3 and becomes pixels 1 to 3. Floor also holds for negative coordinates, where
    // a plain cast would round inwards.
    const int left = int(std::floor(native.left()));
    const int top = int(std::floor(native.top()));
    const int right = int(std::ceil(native.right()));
    const int bottom = int(std::ceil(native.bottom()));
    return {left, top, right - left, bottom - top};
}

QRect DesktopCoordinates::windowToNative(const QRect& qt, const std::vector<ScreenScale>& screens)
{
    // The centre is taken from a QRectF because QRect::center() rounds to whole numbers.
    const ScreenScale* screen = holdingQt(QRectF(qt).center(), screens);
    if (!screen)
        return qt;
    // Qt's own rule: the top-left scaled from the screen's origin, the size
    // scaled on its own, each rounded to the nearest pixel.
    const double ratio = ratioOf(screen);
    const QPoint origin = screen->logical.topLeft();
    const QPoint topLeft = origin +
        QPoint(int(std::lround((qt.x() - origin.x()) * ratio)), int(std::lround((qt.y() - origin.y()) * ratio)));
    int left = topLeft.x();
    int top = topLeft.y();
    int right = left + int(std::lround(qt.width() * ratio));
    int bottom = top + int(std::lround(qt.height() * ratio));
    const QRect device = screen->native();
    const auto snap = [ratio](int& edge, int screenEdge) {
        // Closes gaps of less than one logical point, which whole logical sizes leave at a
        // screen's edge. If `device` is 1366 wide at 1.5 and the window 910 points, the right edge
        // lands on 1365 and moves to 1366. At a ratio of 1 nothing moves.
        if (std::abs(edge - screenEdge) < ratio)
            edge = screenEdge;
    };
    snap(left, device.left());
    snap(top, device.top());
    snap(right, device.left() + device.width());
    snap(bottom, device.top() + device.height());
    // At least one pixel each way, even if rounding or snapping brought two edges together.
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

// A rectangle's y names its lower edge in y-up points but its upper edge in Qt's, hence the height
// in the sum: with bottom 1080, y = 100 and height 50 become 1080 - 100 - 50 = 930. fromQt() is
// the same sum, as the flip is its own inverse.
QRectF DesktopCoordinates::toQt(const QRectF& yUp, double bottom)
{
    return {yUp.x(), bottom - yUp.y() - yUp.height(), yUp.width(), yUp.height()};
}

QRectF DesktopCoordinates::fromQt(const QRectF& qt, double bottom)
{
    return {qt.x(), bottom - qt.y() - qt.height(), qt.width(), qt.height()};
}

QPointF DesktopCoordinates::fromNative(const QPoint& pixels)
{
    return fromQt(nativeToQt(QPointF(pixels)));
}

QRectF DesktopCoordinates::fromNative(const QRectF& pixels)
{
    return fromQt(nativeToQt(pixels));
}

// Rounds outwards like qtToNative(), so the pixels cover the whole of the given area.
QRect DesktopCoordinates::toNative(const QRectF& yUp)
{
    const QRectF native = qtToNative(toQt(yUp), screenScales());
    const int left = int(std::floor(native.left()));
    const int top = int(std::floor(native.top()));
    const int right = int(std::ceil(native.right()));
    const int bottom = int(std::ceil(native.bottom()));
    return {left, top, right - left, bottom - top};
}
