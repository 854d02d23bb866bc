#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class SceneImageView;

// A dark frosted-glass card over the window's scene picture: it paints a
// blurred, darkened copy of the part of the picture it covers (Qt Widgets
// have no live blur), with rounded corners and a hairline edge. The blurred
// copy is made once per picture, size and place, never per paint.
class FrostedCardView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 18;

    // `backdrop` is a sibling view filling the same parent.
    explicit FrostedCardView(const SceneImageView* backdrop, QWidget* parent = nullptr);

    // The backdrop shows another picture: blur it again on the next paint.
    void backdropChanged();

    // A box blur of `image` made by shrinking it by `factor`, softening the
    // small copy and scaling it back to `size`.
    static QImage blurred(const QImage& image, const QSize& size, int factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QPixmap makeFrost() const;

    QPointer<const SceneImageView> m_backdrop;
    QPixmap m_frost; // the blurred picture under the card, for its current place
    bool m_frostValid = false;
};
