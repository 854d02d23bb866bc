/*
 * Paints a rounded card that looks like frosted glass over the picture of another widget.
 * makeFrost() finds the part of the picture behind the card and blurred() softens it; paintEvent()
 * keeps the result and lays the tints and the outline over it. The kept frost goes stale when the
 * card moves or resizes. The card does not notice changes of the backdrop itself, so
 * backdropChanged() has to be called for those.
 */
#include "Tarvo/Onboarding/FrostedCardView.h"

#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// One pass of a 3 x 3 box blur over a small 32-bit image; edges repeat.
QImage boxBlur(const QImage& source)
{
    const int w = source.width();
    const int h = source.height();
    QImage out(source.size(), source.format());
    for (int y = 0; y < h; ++y) {
        QRgb* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                // Clamping repeats the edge, so a corner pixel counts four times in its own
                // average and the divisor can stay 9.
                const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y + dy, 0, h - 1)));
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb c = row[std::clamp(x + dx, 0, w - 1)];
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                    a += qAlpha(c);
                }
            }
            target[x] = qRgba(r / 9, g / 9, b / 9, a / 9);
        }
    }
    return out;
}

} // namespace

FrostedCardView::FrostedCardView(const SceneImageView* backdrop, QWidget* parent)
    : QWidget(parent)
    , m_backdrop(backdrop)
{
}

void FrostedCardView::backdropChanged()
{
    m_frostValid = false;
    update();
}

void FrostedCardView::resizeEvent(QResizeEvent* event)
{
    m_frostValid = false;
    QWidget::resizeEvent(event);
}

void FrostedCardView::moveEvent(QMoveEvent* event)
{
    m_frostValid = false;
    QWidget::moveEvent(event);
}

QImage FrostedCardView::blurred(const QImage& image, const QSize& size, int factor)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // At least one pixel each way, for sizes below the factor. With factor 10, 640 x 400 shrinks
    // to 64 x 40, where three small blurs spread over about 30 pixels of the full size.
    const QSize small(std::max(1, size.width() / factor), std::max(1, size.height() / factor));
    QImage tiny = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int pass = 0; pass < 3; ++pass)
        tiny = boxBlur(tiny);
    return tiny.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap FrostedCardView::makeFrost() const
{
    if (!m_backdrop || m_backdrop->image().isNull() || m_backdrop->size().isEmpty())
        return {};
    const QImage& picture = m_backdrop->image();
    // The picture's part under the card, through the same cover crop the
    // backdrop draws with.
    const QRectF shown = SceneImageView::coverSource(picture.size(), m_backdrop->size());
    // Picture pixels per widget pixel, used for both axes. If the crop starts at x 100 and is 1600
    // wide on a backdrop 800 wide, the scale is 2, and a card 50 from the backdrop's left edge
    // starts at 100 + 50 * 2 = 200.
    const qreal scale = shown.width() / m_backdrop->width();
    // Holds only while the card and the backdrop have the same parent, as both positions are
    // relative to it.
    const QRect here = geometry().translated(-m_backdrop->pos());
    const QRectF under(shown.x() + here.x() * scale, shown.y() + here.y() * scale, here.width() * scale,
                       here.height() * scale);
    const QRect crop = under.toAlignedRect().intersected(picture.rect());
    if (crop.isEmpty())
        return {};
    const qreal dpr = devicePixelRatioF();
    QPixmap frost = QPixmap::fromImage(blurred(picture.copy(crop), (QSizeF(size()) * dpr).toSize(), 10));
    frost.setDevicePixelRatio(dpr);
    return frost;
}

void FrostedCardView::paintEvent(QPaintEvent*)
{
    if (!m_frostValid) {
        m_frost = makeFrost();
        // Set even when no frost could be made, so the plain background stays until something
        // marks the frost stale again.
        m_frostValid = true;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel outline lies wholly inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);

    p.save();
    p.setClipPath(shape);
    if (m_frost.isNull())
        p.fillRect(rect(), Palette::background());
    else
        p.drawPixmap(0, 0, m_frost);
    // The window's shade lies under the card too, then the glass's own tint.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.38f));
    // After both fills 0.62 * 0.45, about 28 percent, of the frost's own light is left.
    p.fillRect(rect(), QColor::fromRgbF(0.07f, 0.08f, 0.11f, 0.55f));
    // Ends the clip first, which would cut off the outer half of the outline.
    p.restore();

    p.setPen(QPen(Palette::hairline(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
