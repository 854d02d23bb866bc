/*
 * Paints a translucent black band along the bottom edge and lets mouse events through to what lies
 * beneath.
 */
#include "Tarvo/Kit/BottomShadeView.h"

#include <QPainter>

BottomShadeView::BottomShadeView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BottomShadeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, height() - bandHeight, width(), bandHeight), QColor::fromRgbF(0, 0, 0, 0.55f));
}
