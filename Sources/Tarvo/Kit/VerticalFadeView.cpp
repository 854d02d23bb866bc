/*
 * Paints a gradient stretched over the widget's current height and lets mouse events through to
 * what lies beneath, so it can cover controls without blocking them.
 */
#include "Tarvo/Kit/VerticalFadeView.h"

#include <QLinearGradient>
#include <QPainter>

VerticalFadeView::VerticalFadeView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VerticalFadeView::paintEvent(QPaintEvent*)
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(0.4, QColor::fromRgbF(0, 0, 0, 0.25f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0.78f));
    QPainter p(this);
    p.fillRect(rect(), gradient);
}
