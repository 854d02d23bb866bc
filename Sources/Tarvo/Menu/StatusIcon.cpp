/*
 * Draws the tray icon as a white snowflake, with a short text below it when there is one. Both get
 * a dark halo, so they stay readable on light and dark trays. icon() calls image() once per size,
 * so text is fitted and drawn anew for each instead of being scaled.
 */
#include "Tarvo/Menu/StatusIcon.h"

#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void drawWithHalo(QPainter& p, const QRectF& target, const QImage& white, const QImage& dark)
{
    // The dark copies, each shifted by one pixel, go first; the white image then covers all but
    // their rim.
    for (const QPointF& offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        p.drawImage(target.translated(offset), dark);
    p.drawImage(target, white);
}

} // namespace

QImage StatusIcon::image(const QString& compactTitle, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor halo = QColor::fromRgbF(0, 0, 0, 0.7f);

    if (compactTitle.isEmpty()) {
        // Leaves a one-pixel margin on each side for the halo.
        const int flake = side - 2;
        drawWithHalo(p, QRectF(1, 1, flake, flake), SymbolIcon::drawn(QStringLiteral("snowflake"), flake, Qt::white),
                     SymbolIcon::drawn(QStringLiteral("snowflake"), flake, halo));
        return image;
    }

    // A smaller flake above, the text below, as large as the width allows.
    const int flake = qRound(side * 0.42);
    drawWithHalo(p, QRectF((side - flake) / 2.0, 0, flake, flake),
                 SymbolIcon::drawn(QStringLiteral("snowflake"), flake, Qt::white),
                 SymbolIcon::drawn(QStringLiteral("snowflake"), flake, halo));

    const QRectF textBox(0, flake - side * 0.02, side, side - flake + side * 0.02);
    QFont font = KitFont::system(textBox.height() * 0.95, QFont::Bold);
    qreal width = QFontMetricsF(font).horizontalAdvance(compactTitle);
    if (width > side) {
        // Shrinks in proportion, rounding down but not below 6 pixels: size 17 with text 40 wide
        // on a 32-pixel icon gives 13. The width is measured again for centring.
        font.setPixelSize(qMax(6, int(font.pixelSize() * side / width)));
        width = QFontMetricsF(font).horizontalAdvance(compactTitle);
    }
    const QFontMetricsF metrics(font);
    // Centres ascent plus descent in the box: top 12, height 20, ascent 15 and descent 5 put the
    // baseline at 27.
    const QPointF baseline((side - width) / 2,
                           textBox.top() + (textBox.height() + metrics.ascent() - metrics.descent()) / 2);
    QPainterPath text;
    text.addText(baseline, font, compactTitle);
    // Stroked before the fill, which covers the inner half of the outline.
    p.setPen(QPen(halo, qMax(1.5, side / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(text);
    p.fillPath(text, Qt::white);
    return image;
}

QIcon StatusIcon::icon(const QString& compactTitle)
{
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(image(compactTitle, side)));
    return icon;
}
