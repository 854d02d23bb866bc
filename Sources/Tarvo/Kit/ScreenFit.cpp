/*
 * Fits a window together with its frame into the free area of its screen. apply() takes the
 * frame's margins, real or assumed, off that area, brings the minimum and current size within what
 * is left, and then places the outer rectangle.
 */
#include "Tarvo/Kit/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QMargins ScreenFit::frameAllowance()
{
    return QMargins(6, 34, 6, 6);
}

QSize ScreenFit::room(const QRect& area, const QMargins& frame)
{
    return QSize(std::max(1, area.width() - frame.left() - frame.right()),
                 std::max(1, area.height() - frame.top() - frame.bottom()));
}

QMargins ScreenFit::frameOf(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && window->isVisible()) {
        const QMargins frame = handle->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    return frameAllowance();
}

void ScreenFit::apply(QWidget* window, const QSize& minimum, bool centre)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize space = room(area, frame);

    // The minimum goes first: a larger old one would hold back the resize below.
    window->setMinimumSize(fitted(minimum, space));
    const QSize size = fitted(window->size(), space);
    if (size != window->size())
        window->resize(size);

    // The frame's outer rectangle, where the window would stand.
    QRect outer(window->pos(), size.grownBy(frame));
    if (centre) {
        outer.moveCenter(area.center());
    } else {
        // The inner max() keeps the upper bound from falling below the lower, which std::clamp
        // does not allow, when the frame is wider than the area.
        outer.moveLeft(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
        outer.moveTop(std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    }
    // Centring an oversized window would push its top left corner off the area.
    outer.moveLeft(std::max(outer.left(), area.left()));
    outer.moveTop(std::max(outer.top(), area.top()));
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
}
