/*
 * Paints a banner picture as a button and calls the function given at construction when it is
 * clicked. The size is worked out once from the picture and the space offered, then fixed, so
 * painting simply stretches the picture over the widget's rectangle.
 */
#include "Tarvo/Services/PromotionButton.h"

#include <QPainter>
#include <QPainterPath>

PromotionButton::PromotionButton(const PromotionStore::Banner& banner, const QSizeF& fitting,
                                 std::function<void()> onPress, QWidget* parent)
    : QAbstractButton(parent)
    , m_onPress(std::move(onPress))
    , m_picture(QPixmap::fromImage(banner.image))
{
    // One pixel of the picture is one point, whatever the screen's scale.
    m_picture.setDevicePixelRatio(1.0);
    setFixedSize(fittedSize(QSizeF(banner.image.size()), fitting));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(banner.alt);
    // The text comes from the network: shown as text, never as markup.
    setToolTip(QStringLiteral("<p>") + banner.alt.toHtmlEscaped() + QStringLiteral("</p>"));
    connect(this, &QAbstractButton::clicked, this, &PromotionButton::open);
}

// The smaller ratio wins, so both sides fit: 400 by 100 into 200 by 100 gives ratios 0.5 and 1,
// hence 200 by 50. A side below 1 counts as 1, which avoids dividing by zero for an empty picture.
QSize PromotionButton::fittedSize(const QSizeF& picture, const QSizeF& fitting)
{
    const qreal w = picture.width();
    const qreal h = picture.height();
    const qreal sx = w < 1.0 ? fitting.width() : fitting.width() / w;
    const qreal sy = h < 1.0 ? fitting.height() : fitting.height() / h;
    const qreal scale = qMin(sx, sy);
    return QSize(qRound(qMax(w, 1.0) * scale), qRound(qMax(h, 1.0) * scale));
}

void PromotionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (!m_picture.isNull()) {
        painter.setOpacity(isDown() ? pressedOpacity : 1.0);
        painter.drawPixmap(rect(), m_picture);
    }
}

void PromotionButton::open()
{
    if (m_onPress)
        m_onPress();
}
