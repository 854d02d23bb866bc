#pragma once

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>

// A plain window for the window tests: filled with one colour, counting the
// presses it receives.
class ProbeWindow : public QRasterWindow
{
public:
    explicit ProbeWindow(QColor colour = QColor(60, 160, 60))
        : m_colour(colour)
    {
    }

    int presses = 0;
    QPointF lastPress;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), m_colour);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        lastPress = event->position();
    }

private:
    QColor m_colour;
};
