/*
 * Paints a symbol from a cached image, which is made at the first paint and again when the tint or
 * the size in device pixels changes.
 */
#include "Tarvo/SettingsWindow/SymbolView.h"

#include "Tarvo/Kit/SymbolIcon.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbolName, const QColor& tint, int side, QWidget* parent)
    : QWidget(parent)
    , m_name(symbolName)
    , m_tint(tint)
{
    setFixedSize(side, side);
    // Clicks pass to the widget beneath, so a symbol on a tile does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setTint(const QColor& tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    // The tint is part of the cached image, so the image must go too.
    m_drawn = QImage();
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // Device pixels: a side of 20 at a ratio of 1.5 asks for 30.
    const int side = qRound(std::min(width(), height()) * dpr);
    if (side <= 0)
        return;
    if (m_drawn.isNull() || m_drawn.width() != side) {
        m_drawn = SymbolIcon::drawn(m_name, side, m_tint);
        m_drawn.setDevicePixelRatio(dpr);
    }
    if (m_drawn.isNull())
        return;
    QPainter p(this);
    const QSizeF shown = QSizeF(m_drawn.size()) / dpr;
    p.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_drawn);
}
