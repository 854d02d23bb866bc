#include "Tarvo/Kit/ActionSlider.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <QProxyStyle>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr int knobSide = 16;
// The knob with its focus ring round it: the handle's length, so that the
// ring has room at both ends of the track.
constexpr int knobWithRing = knobSide + 2 * FocusRing::outset;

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

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // One more, so that the handle has a middle pixel: a press there
        // keeps the value where it is.
        if (metric == PM_SliderLength)
            return knobWithRing + 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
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
    // Room for the knob and its focus ring.
    setMinimumHeight(knobWithRing);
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

void ActionSlider::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The knob sits where the style puts its handle, so a press and a drag
    // find it where it is drawn.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const qreal knob = std::min(knobSide, height() - 2 * FocusRing::outset);
    const QPointF centre = QRectF(handle).center();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal trackHeight = 4;
    // From the knob's centre at one end to its centre at the other.
    const qreal end = handle.width() / 2.0;
    const QRectF track(end, height() / 2.0 - trackHeight / 2, width() - 2 * end, trackHeight);
    QColor empty = Palette::text();
    empty.setAlphaF(isEnabled() ? 0.18f : 0.10f);
    p.setPen(Qt::NoPen);
    p.setBrush(empty);
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    QColor filled = Palette::amber();
    if (!isEnabled())
        filled.setAlphaF(0.4f);
    p.setBrush(filled);
    p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(0.0, centre.x() - track.left()), trackHeight),
                      trackHeight / 2, trackHeight / 2);

    const QRectF knobBox(centre.x() - knob / 2, centre.y() - knob / 2, knob, knob);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(knobBox.translated(0, 0.75));
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.6f));
    p.drawEllipse(knobBox);
    if (hasFocus()) {
        // Round the white knob, parted from it and from the track under it
        // by a band of the window's background.
        const qreal band = FocusRing::gap / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::background(), FocusRing::gap));
        p.drawEllipse(knobBox.adjusted(-band, -band, band, band));
        FocusRing::paintAround(p, knobBox, knob / 2);
    }
}
