#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>

// Whether the label shows its text cut off at its right end instead of
// ending it inside: either the text paints into the label's last pixel
// column (its picture there differs from the same label with no text), or
// the label at its width shows exactly the left part of what a wider label
// shows (the line simply runs on past the edge, with no ellipsis). A halo
// round the letters (a graphics effect) is left out: it may reach past the
// text by design.
inline bool textIsCutAtRightEdge(QLabel* label)
{
    QGraphicsEffect* effect = label->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    struct Restore
    {
        QGraphicsEffect* effect;
        ~Restore()
        {
            if (effect)
                effect->setEnabled(true);
        }
    } restore{effectOn ? effect : nullptr};
    const QString text = label->text();
    const QImage with = label->grab().toImage();
    label->setText(QString());
    const QImage without = label->grab().toImage();
    label->setText(text);
    const int w = with.width();
    if (with.copy(w - 1, 0, 1, with.height()) != without.copy(w - 1, 0, 1, without.height()))
        return true;
    const QSize size = label->size();
    label->resize(size.width() + 200, size.height());
    const QImage wider = label->grab().toImage();
    label->resize(size);
    return wider.copy(0, 0, w, wider.height()) == with;
}
