/*
 * Draws a bar of equal segments and turns a mouse click or an arrow key into a choice. Painting
 * and hit testing both take their geometry from segmentRect(), so a click lands on the segment
 * seen under the pointer. A left press only remembers its segment in m_pressed; the release
 * decides whether it counts. Mouse and keys both end in choose(), which stores the index, repaints
 * and calls onChange, while setSelected() stores and repaints without the call.
 */
#include "Tarvo/Kit/ActionSegmented.h"

#include "Tarvo/Kit/FocusRing.h"

#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int segmentPadding = 12;
constexpr int barHeight = 24;
constexpr qreal radius = 6;
} // namespace

ActionSegmented::ActionSegmented(const QStringList& labels, int selected, std::function<void(int)> change,
                                 QWidget* parent)
    : QWidget(parent)
    , onChange(std::move(change))
    , m_labels(labels)
{
    setFont(KitFont::system(12));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An index out of range is ignored here, which leaves m_selected at its initial 0.
    setSelected(selected);
}

void ActionSegmented::setSelected(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    update();
}

QSize ActionSegmented::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& label : m_labels)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    // Every segment is as wide as the widest label needs, so the bar keeps its size whichever one
    // is selected. With no labels the count is taken as 1, which gives a bar 24 wide instead of an
    // empty size.
    return {qMax(1, count()) * (widest + 2 * segmentPadding), barHeight};
}

QRect ActionSegmented::segmentRect(int index) const
{
    if (count() == 0)
        return {};
    // Both edges are computed from the full width, so rounding leaves no gap or overlap and the
    // last segment ends exactly at the widget's edge. Three segments over 100 pixels start at 0,
    // 33 and 66 and are 33, 33 and 34 wide.
    const int x0 = width() * index / count();
    const int x1 = width() * (index + 1) / count();
    return QRect(x0, 0, x1 - x0, height());
}

int ActionSegmented::segmentAt(const QPoint& point) const
{
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

void ActionSegmented::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    // Stored before the callback runs, so a callback that reads selected() gets the new index.
    m_selected = index;
    update();
    // Choosing the segment that is already selected reports it again, as a
    // select-one control does when clicked.
    if (onChange)
        onChange(index);
}

void ActionSegmented::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void ActionSegmented::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int pressed = m_pressed;
    // Cleared before choose(), so neither the repaint nor the callback finds a segment still held
    // down.
    m_pressed = -1;
    // Releasing over another segment or outside the bar cancels the press. The test for 0 or more
    // matters because segmentAt() gives -1 outside, and two such misses would otherwise compare as
    // equal.
    if (pressed >= 0 && segmentAt(event->position().toPoint()) == pressed)
        choose(pressed);
    else
        update();
}

void ActionSegmented::keyPressEvent(QKeyEvent* event)
{
    // At either end the key is not used up: it goes to QWidget, which ignores it, so a parent can
    // still act on it.
    if (event->key() == Qt::Key_Left && m_selected > 0)
        choose(m_selected - 1);
    else if (event->key() == Qt::Key_Right && m_selected + 1 < count())
        choose(m_selected + 1);
    else
        QWidget::keyPressEvent(event);
}

void ActionSegmented::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a one-pixel pen on whole pixels, keeping the border sharp and
    // inside the widget.
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath outline;
    outline.addRoundedRect(bar, radius, radius);
    p.fillPath(outline, Palette::card());

    p.save();
    // The segment fills are plain rectangles; the clip rounds off the outer corners of the first
    // and last.
    p.setClipPath(outline);
    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        if (i == m_selected) {
            QColor fill = Palette::amber();
            fill.setAlphaF(isEnabled() ? 0.9f : 0.4f);
            p.fillRect(r, fill);
        } else if (i == m_pressed) {
            p.fillRect(r, Palette::cardStrong());
        }
        // A divider is drawn only between two unselected segments. With four segments and index 1
        // selected, only the line before index 3 remains.
        if (i > 0 && i != m_selected && i - 1 != m_selected) {
            p.setPen(QPen(Palette::hairline(), 1));
            p.drawLine(QPointF(r.left() + 0.5, r.top() + 5), QPointF(r.left() + 0.5, r.bottom() - 4));
        }
        QColor ink = i == m_selected ? Palette::background() : Palette::text();
        if (!isEnabled())
            ink.setAlphaF(0.5f);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, m_labels.at(i));
    }
    // The clip has to go before the edge is stroked, or it would cut off the outer half of the
    // line.
    p.restore();

    p.setBrush(Qt::NoBrush);
    if (!hasFocus()) {
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(outline);
        return;
    }
    // The focus ring along the inside of the edge, in the accent colour all
    // round. The chosen segment's face is the accent too: there a dark band
    // inside the ring parts the two, so the ring reads against the face as
    // it does against the card outside.
    const qreal half = FocusRing::width / 2;
    // The pen is centred on its path, so moving the path in by half the ring's width keeps the
    // whole ring inside the widget.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius - half, radius - half);
    p.setPen(QPen(FocusRing::color(), FocusRing::width));
    p.drawPath(ring);
    // With no labels m_selected is still 0, so the index is checked before it is used.
    const QRect chosen = m_selected >= 0 && m_selected < count() ? segmentRect(m_selected) : QRect();
    if (!chosen.isEmpty()) {
        // The centre line of a band that starts where the ring's inner edge ends.
        const qreal middle = FocusRing::width + FocusRing::gap / 2;
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()).adjusted(middle, middle, -middle, -middle),
                            std::max<qreal>(0, radius - middle), std::max<qreal>(0, radius - middle));
        p.save();
        p.setClipRect(chosen);
        p.setPen(QPen(Palette::background(), FocusRing::gap));
        p.drawPath(band);
        p.restore();
    }
}
