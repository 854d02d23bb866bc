#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class ActionSlider;
class QLabel;

// One slider row of the status menu (rowSize): the title, the slider and
// the value as text. Every change the user makes goes to `onChange`, then
// the value text follows.
class SliderRow : public QWidget
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    SliderRow(const QString& title, double value, Format format, std::function<void(double)> onChange,
              QWidget* parent = nullptr);

    ActionSlider* slider() const { return m_slider; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* valueLabel() const { return m_value; }

    static constexpr QSize rowSize{300, 32};
    QSize sizeHint() const override { return rowSize; }

private:
    QLabel* m_title;
    ActionSlider* m_slider;
    QLabel* m_value;
};
