/*
 * Draws a pill with a knob at one end and passes each click's resulting state to onChange.
 * QAbstractButton keeps the checked state and handles the input; fire() only forwards it. Painting
 * and the size hint share the track's dimensions, with room left around them for the focus ring.
 */
#include "Tarvo/Kit/ActionSwitch.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include <QPainter>

ActionSwitch::ActionSwitch(bool isOn, std::function<void(bool)> change, QWidget* parent)
    : QAbstractButton(parent)
    , onChange(std::move(change))
{
    // Must come before setChecked(), which has no effect on a button that is not checkable.
    setCheckable(true);
    setChecked(isOn);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // clicked() comes from the mouse and the keyboard only, never from setChecked().
    connect(this, &QAbstractButton::clicked, this, &ActionSwitch::fire);
}

void ActionSwitch::fire()
{
    // The button has already flipped when clicked() arrives, so isChecked() is the new state.
    if (onChange)
        onChange(isChecked());
}

QSize ActionSwitch::sizeHint() const
{
    return {trackWidth + 2 * FocusRing::outset, trackHeight + 2 * FocusRing::outset};
}

QRectF ActionSwitch::track() const
{
    // Centred, so extra space in a larger widget falls evenly around the pill. The half-pixel
    // inset then leaves 31 x 17 to draw.
    const QRectF pill((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    return pill.adjusted(0.5, 0.5, -0.5, -0.5);
}

void ActionSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = this->track();
    const qreal radius = track.height() / 2;

    QColor fill = isChecked() ? Palette::amber() : QColor::fromRgbF(1, 1, 1, 0.16f);
    // Scales the alpha that is already there, so a disabled switch that is off fades from 0.16 to
    // 0.072 and stays fainter than one that is on.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45f);
    else if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // The knob is 17 - 4 = 13 across and stops 2 short of the pill's end on either side.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.6f));
    p.drawEllipse(QRectF(x, track.top() + inset, knob, knob));

    if (hasFocus())
        FocusRing::paintAround(p, track, radius);
}
