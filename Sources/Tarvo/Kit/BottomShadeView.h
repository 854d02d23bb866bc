#pragma once

#include <QWidget>

// Darkens the bottom 34 pixels of its bounds (black at alpha 0.55), under
// text laid over a picture.
class BottomShadeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandHeight = 34;

    explicit BottomShadeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
