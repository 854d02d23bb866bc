/*
 * Makes a label draw the string that shown() computes, by filtering its paint events.
 */
#include "Tarvo/Kit/TextElision.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

// Paints the label in place of QLabel's own painting, which clips a long
// line wherever the label ends.
class ElidingPainter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || event->type() != QEvent::Paint)
            return false;
        QPainter p(label);
        label->style()->drawItemText(&p, label->contentsRect(), int(label->alignment()), label->palette(),
                                     label->isEnabled(), TextElision::shown(label), label->foregroundRole());
        // Ends the paint event here, so QLabel does not draw the full text on top.
        return true;
    }
};

} // namespace

void TextElision::install(QLabel* label)
{
    label->setWordWrap(false);
    // The label owns the filter, which is deleted with it.
    label->installEventFilter(new ElidingPainter(label));
}

// Computed from the current width on each call, so a resize needs no update.
QString TextElision::shown(const QLabel* label)
{
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->contentsRect().width());
}
