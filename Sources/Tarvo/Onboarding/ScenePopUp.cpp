/*
 * Styles a combo box as a translucent rounded field with an opaque list, then draws its arrow by
 * hand. The style sheet hides the native arrow and keeps room at the right, where the paint step
 * puts a chevron.
 */
#include "Tarvo/Onboarding/ScenePopUp.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Keeps the alpha, written first as in #AARRGGBB; the default name() would drop it and turn the
// translucent fills solid.
QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}
} // namespace

ScenePopUp::ScenePopUp(QWidget* parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // combobox-popup: 0 asks for a plain scrolling list, which setMaxVisibleItems() can limit.
    setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 4px 26px 4px 8px; combobox-popup: 0; }"
                                 "QComboBox:hover { background-color: %4; }"
                                 "QComboBox:focus { border-color: %5; }"
                                 "QComboBox::drop-down { border: none; width: 22px; }"
                                 "QComboBox::down-arrow { image: none; }"
                                 // The list is a window of its own: opaque, whatever the desktop's theme.
                                 "QComboBox QAbstractItemView { background-color: %6; color: %2;"
                                 " border: 1px solid %3; outline: none; padding: 2px;"
                                 " selection-background-color: %5; selection-color: black; }")
                      .arg(css(QColor::fromRgbF(1, 1, 1, 0.07f)), css(Palette::text()), css(Palette::hairline()),
                           css(QColor::fromRgbF(1, 1, 1, 0.11f)), css(Palette::amber()), css(Palette::panel())));
}

void ScenePopUp::paintEvent(QPaintEvent* event)
{
    // The base paints first, or its background would cover the chevron.
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chevron spans 9.5 to 16.5 pixels from the right edge, inside the 22-pixel drop-down and
    // clear of the text, which ends 26 pixels in.
    const QPointF centre(width() - 13, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-3.5, -1.75));
    chevron.lineTo(centre + QPointF(0, 1.75));
    chevron.lineTo(centre + QPointF(3.5, -1.75));
    p.setPen(QPen(Palette::secondary(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}
