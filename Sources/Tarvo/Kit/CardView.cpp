/*
 * Fills and outlines one rounded rectangle over the whole widget, inset half a pixel so the border
 * stays sharp and uncut.
 */
#include "Tarvo/Kit/CardView.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>

CardView::CardView(QWidget* parent)
    : QWidget(parent)
{
}

void CardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Palette::hairline(), 1));
    p.setBrush(Palette::card());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}
