/*
 * Paints a rounded tile and, when it has an action, makes it work from the keyboard. The setters
 * store a value and ask for a repaint when it differs; paintEvent() then draws from the stored
 * values. The action decides whether the tile can take the focus, and the focus whether the ring
 * is drawn.
 */
#include "Tarvo/SettingsWindow/TileFrame.h"

#include "Tarvo/Kit/ChoiceKeys.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

TileFrame::TileFrame(qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(Palette::card())
    , m_border(Palette::hairline())
{
}

void TileFrame::setFill(const QColor& color)
{
    if (m_fill == color)
        return;
    m_fill = color;
    update();
}

void TileFrame::setBorder(const QColor& color, qreal width)
{
    if (m_border == color && m_borderWidth == width)
        return;
    m_border = color;
    m_borderWidth = width;
    update();
}

void TileFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer border does.
    const qreal inset = m_borderWidth / 2;
    // A pen straddles its path, so the path moves in by half the width. With a border of 2, a 100
    // by 60 tile gets a box from (1, 1) to (99, 59), and a radius of 12 becomes 11 there, which
    // leaves the outer edge at 12.
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(box, m_radius - inset, m_radius - inset);
    if (hasFocus())
        FocusRing::paint(p, rect(), m_radius);
}

void TileFrame::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty action takes the tile out of the Tab order again.
    setFocusPolicy(m_action ? Qt::TabFocus : Qt::NoFocus);
}

void TileFrame::keyPressEvent(QKeyEvent* event)
{
    if (!m_action || !ChoiceKeys::handle(this, event, m_action))
        QWidget::keyPressEvent(event);
}

void TileFrame::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The ring is drawn in paintEvent(), so gaining the focus needs a repaint.
    update();
}

void TileFrame::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
