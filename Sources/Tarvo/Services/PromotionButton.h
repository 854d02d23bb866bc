#pragma once

#include "Tarvo/Services/PromotionStore.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QSizeF>

#include <functional>

// The clickable banner picture: scaled to fit the given size keeping its
// proportions (it may grow), drawn with rounded corners, dimmed while held
// down, with a pointing-hand cursor and the banner's text as accessible name
// and tool tip. Made by PromotionStore::button().
class PromotionButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 9.0;
    static constexpr qreal pressedOpacity = 0.85;

    PromotionButton(const PromotionStore::Banner& banner, const QSizeF& fitting, std::function<void()> onPress,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override { return size(); }

    // The button's size for a picture of the given size fitted into `fitting`.
    static QSize fittedSize(const QSizeF& picture, const QSizeF& fitting);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    std::function<void()> m_onPress;
    QPixmap m_picture;
};
