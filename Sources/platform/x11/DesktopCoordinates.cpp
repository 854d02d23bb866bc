#include "platform/x11/DesktopCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

double DesktopCoordinates::desktopBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0.0;
    const QRect virtualGeometry = primary->virtualGeometry();
    return double(virtualGeometry.y()) + double(virtualGeometry.height());
}

double DesktopCoordinates::devicePixelRatio()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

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
    const double ratio = devicePixelRatio();
    return fromQt(QPointF(pixels.x() / ratio, pixels.y() / ratio));
}

QRect DesktopCoordinates::toNative(const QRectF& yUp)
{
    const double ratio = devicePixelRatio();
    const QRectF qt = toQt(yUp);
    const int left = int(std::floor(qt.left() * ratio));
    const int top = int(std::floor(qt.top() * ratio));
    const int right = int(std::ceil(qt.right() * ratio));
    const int bottom = int(std::ceil(qt.bottom() * ratio));
    return {left, top, right - left, bottom - top};
}
