#include "Tarvo/Snow/SnowCapWindow.h"

#include "platform/x11/WindowLevel.h"

SnowCapWindow::SnowCapWindow(const QRectF& contentRect, QScreen* screen, const X11Services* x11)
    : OverlayWindow(contentRect, screen, WindowLevel::floating(), x11)
{
    setTitle(QStringLiteral("Tarvo Snow"));
    // Its caps lie on a few title bars of a whole monitor.
    setShapedToContent(true);
}
