#include "Tarvo/Kit/ActionSlider.h"

#include "Tarvo/Kit/Palette.h"

#include <QProxyStyle>
#include <QSignalBlocker>

#include <cmath>

namespace {

// A click on the groove puts the knob under the pointer at once, the way the
// application's sliders behave everywhere, instead of paging towards it.
class JumpingSliderStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        if (hint == SH_Slider_PageSetButtons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* jumpingStyle()
{
    // One style for every slider, made on first use and kept for the process.
    static QStyle* style = new JumpingSliderStyle(QStringLiteral("Fusion"));
    return style;
}

} // namespace

ActionSlider::ActionSlider(double value, std::function<void(double)> change, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , onChange(std::move(change))
{
    setStyle(jumpingStyle());
    setRange(0, steps);
    setSingleStep(steps / 100);
    setPageStep(steps / 10);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setDoubleValue(value);

    // The track's filled part is the accent colour.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, Palette::amber());
    setPalette(p);

    connect(this, &QAbstractSlider::valueChanged, this, &ActionSlider::fire);
}

double ActionSlider::doubleValue() const
{
    return double(value()) / steps;
}

void ActionSlider::setDoubleValue(double v)
{
    if (!std::isfinite(v))
        v = 0;
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(std::clamp(v, 0.0, 1.0) * steps)));
}

void ActionSlider::fire(int position)
{
    if (onChange)
        onChange(double(position) / steps);
}
