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
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0.0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0.25f));
    gradient.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0.82f));
    p.fillRect(rect(), gradient);
    p.fillRect(QRect(0, height() - bandHeight, width(), bandHeight), QColor::fromRgbF(0, 0, 0, 0.42f));

    // Soft at the top and bottom edges, even across the text.
    auto strip = [&p, this](int top, int stripHeight) {
        QLinearGradient fade(0, top, 0, top + stripHeight);
        const QColor even = QColor::fromRgbF(0, 0, 0, float(stripStrength));
        fade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
        fade.setColorAt(0.2, even);
        fade.setColorAt(0.8, even);
        fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
        p.fillRect(QRect(0, top, width(), stripHeight), fade);
    };
    strip(weatherStripTop, weatherStripHeight);
    strip(height() - placeStripHeight, placeStripHeight);
}
