#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A rounded tile drawn by itself: a fill, a border of a given width and
// colour, and a corner radius. The effect tiles, the Automatic row, the
// forecast tiles and the scene cards are built on it. A tile given an action
// takes the focus from the keyboard, runs the action on Space or Enter, moves
// the focus with the arrows (through the rows and columns of a grid, as
// ChoiceKeys does) and shows the focus ring.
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
    void setAction(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
    qreal m_borderWidth = 1;
    std::function<void()> m_action;
};
