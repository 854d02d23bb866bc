#include "Tarvo/Snow/SnowCapWindow.h"

#include "platform/x11/WindowLevel.h"

SnowCapWindow::SnowCapWindow(const QRectF& contentRect, QScreen* screen, const X11Services* x11)
    : OverlayWindow(contentRect, screen, WindowLevel::floating(), x11)
{
    setTitle(QStringLiteral("Tarvo Snow"));
}
