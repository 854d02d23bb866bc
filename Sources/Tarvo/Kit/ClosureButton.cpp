/*
 * Runs a stored closure on each click and adds two optional ways of painting to a push button.
 * With eliding on, the style draws a shortened copy of the title. With a ring radius set, a focus
 * ring is painted last, over the finished button.
 */
#include "Tarvo/Kit/ClosureButton.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/SymbolIcon.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

ClosureButton::ClosureButton(QWidget* parent)
    : QPushButton(parent)
{
    // fire() reads onPress at the time of the click, so a closure assigned later works too.
    connect(this, &QAbstractButton::clicked, this, &ClosureButton::fire);
}

ClosureButton::ClosureButton(const QString& title, const std::optional<QString>& image, std::function<void()> press,
                             QWidget* parent)
    : QPushButton(title, parent)
    , onPress(std::move(press))
{
    if (image) {
        const QIcon icon = SymbolIcon::icon(*image, palette().color(QPalette::ButtonText));
        if (!icon.isNull())
            setIcon(icon);
    }
    connect(this, &QAbstractButton::clicked, this, &ClosureButton::fire);
}

void ClosureButton::fire()
{
    if (onPress)
        onPress();
}

void ClosureButton::setElidesTitle(bool elides)
{
    m_elides = elides;
    // The Ignored policy lets a layout make the button narrower than its title asks for.
    if (elides)
        setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    updateGeometry();
    update();
}

QSize ClosureButton::minimumSizeHint() const
{
    const QSize hint = QPushButton::minimumSizeHint();
    // A square as high as the button, so the title's length no longer sets the least width.
    return m_elides ? QSize(hint.height(), hint.height()) : hint;
}

void ClosureButton::paintEvent(QPaintEvent* event)
{
    if (!m_elides) {
        QPushButton::paintEvent(event);
    } else {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // The icon and a gap of 4 come off the width: 100 pixels with a 16-pixel icon leave 80 for
        // the title.
        int room = contents.width();
        if (!option.icon.isNull())
            room -= option.iconSize.width() + 4;
        option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, std::max(room, 0));
        p.drawControl(QStyle::CE_PushButton, option);
    }
    // The radius starts at -1, meaning no ring here; 0 is a valid radius with square corners. The
    // painter above is closed by the end of its block, since a widget takes only one active
    // painter at a time.
    if (m_ringRadius >= 0 && hasFocus()) {
        QPainter p(this);
        // The face is the widget less the margin that FocusRing::css() sets for a light fill, and
        // the ring is drawn in that margin.
        const qreal out = FocusRing::outset;
        FocusRing::paintAround(p, QRectF(rect()).adjusted(out, out, -out, -out), m_ringRadius);
    }
}

void ClosureButton::setRingAroundFace(qreal radius)
{
    m_ringRadius = radius;
    update();
}
