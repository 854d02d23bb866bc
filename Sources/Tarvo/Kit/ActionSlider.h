#pragma once

#include <QSlider>

#include <functional>

// A horizontal slider over 0 ... 1 that reports every value the user moves
// it through (continuously while dragged). setDoubleValue() from code
// reports nothing.
class ActionSlider : public QSlider
{
    Q_OBJECT

public:
    // The slider's own steps; 0.125 and every other value with four decimals
    // comes back exactly.
    static constexpr int steps = 10000;

    ActionSlider(double value, std::function<void(double)> onChange, QWidget* parent = nullptr);

    double doubleValue() const;
    // Moves the knob without reporting (a value outside 0 ... 1 is clamped).
    void setDoubleValue(double value);

    std::function<void(double)> onChange;

protected:
    // Drawn in the kit's look: a thin rounded track, filled with the accent
    // up to a round white knob, and the focus ring around the knob.
    void paintEvent(QPaintEvent* event) override;

private:
    void fire(int position);
};
