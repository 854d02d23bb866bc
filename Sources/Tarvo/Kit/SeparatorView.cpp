/*
 * Paints a full-width line one pixel high; the fixed height leaves a layout only the width to
 * stretch.
 */
#include "Tarvo/Kit/SeparatorView.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>

SeparatorView::SeparatorView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SeparatorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::hairline());
}
