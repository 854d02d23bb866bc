/*
 * Paints two layers of translucent black, the gradient first and the bottom band over it, both
 * worked out from the widget's current size at each paint.
 */
#include "Tarvo/Menu/MenuShadeView.h"

#include <QLinearGradient>
#include <QPainter>

MenuShadeView::MenuShadeView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MenuShadeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Runs from the bottom edge up, so stop 0.0 is the bottom and 1.0 the top.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0.0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0.25f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0.82f));
    p.fillRect(rect(), gradient);
    p.fillRect(QRect(0, height() - bandHeight, width(), bandHeight), QColor::fromRgbF(0, 0, 0, 0.42f));
}
