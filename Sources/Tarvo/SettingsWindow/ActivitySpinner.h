/*
 * A fixed-size widget whose own timer advances a step and asks for a repaint between start and
 * stop.
 */
#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning activity mark, hidden while stopped.
class ActivitySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ActivitySpinner(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    // Runs from 0 to 7 and survives a stop.
    int m_step = 0;
    bool m_animating = false;
};
