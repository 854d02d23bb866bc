#pragma once

#include <QGraphicsEffect>

// A soft dark halo round a label's letters, so a small line reads over a
// bright picture without a band of shade across the picture: the letters'
// coverage blurred over `radius` pixels and strengthened, so the halo is
// nearly `color` right at the letters and fades out smoothly beyond them.
class TextHalo : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit TextHalo(qreal radius, const QColor& color, QObject* parent = nullptr);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_radius;
    QColor m_color;
};
