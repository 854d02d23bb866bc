#pragma once

#include <QColor>
#include <QWidget>

// A rounded tile drawn by itself: a fill, a border of a given width and
// colour, and a corner radius. The effect tiles, the Automatic row, the
// forecast tiles and the scene cards are built on it.
class TileFrame : public QWidget
{
    Q_OBJECT

public:
    TileFrame(qreal radius, QWidget* parent = nullptr);

    void setFill(const QColor& color);
    void setBorder(const QColor& color, qreal width = 1);
    const QColor& fill() const { return m_fill; }
    const QColor& borderColor() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
    qreal m_borderWidth = 1;
};
