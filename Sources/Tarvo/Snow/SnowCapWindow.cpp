#include "Tarvo/Snow/SnowCapWindow.h"

#include "platform/x11/WindowLevel.h"

SnowCapWindow::SnowCapWindow(const QRectF& contentRect, QScreen* screen)
    : OverlayWindow(contentRect, screen, WindowLevel::floating())
{
    setTitle(QStringLiteral("Tarvo Snow"));
}
