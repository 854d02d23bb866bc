/*
 * Builds a row from two labels and a slider at fixed positions. The slider's callback links them:
 * it passes the new value on, then rewrites the value text with the same format used for the first
 * one. The format must be callable, while an empty onChange is skipped.
 */
#include "Tarvo/Menu/SliderRow.h"

#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"

#include <QLabel>
#include <QPointer>

namespace {

// Within the row (rowSize): the title on the left, the slider, the
// value right-aligned at the end.
constexpr QRect titleRect(20, 8, 82, 16);
// Starts 3 pixels after the title's end at 102 and ends at 218, 4 before the value.
constexpr QRect sliderRect(105, 3, 113, 26);
constexpr QRect valueRect(222, 8, 62, 16);
constexpr int titleFontSize = 12;
constexpr int valueFontSize = 11;

} // namespace

SliderRow::SliderRow(const QString& title, double value, Format format, std::function<void(double)> onChange,
                     QWidget* parent)
    : QWidget(parent)
    , m_title(makeLabel(title, titleFontSize, Palette::secondary()))
    , m_slider(nullptr)
    , m_value(makeLabel(format(value), valueFontSize, Palette::secondary()))
{
    setFixedSize(sizeHint());
    m_title->setParent(this);
    m_title->setGeometry(titleRect);

    QPointer<QLabel> valueLabel = m_value;
    // Made in the body because the callback needs m_value, which is initialised after m_slider.
    m_slider = new ActionSlider(
        value,
        [valueLabel, format, onChange = std::move(onChange)](double v) {
            if (onChange)
                onChange(v);
            if (valueLabel)
                valueLabel->setText(format(v));
        },
        this);
    m_slider->setGeometry(sliderRect);
    m_slider->setAccessibleName(title);

    m_value->setParent(this);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setGeometry(valueRect);
}
