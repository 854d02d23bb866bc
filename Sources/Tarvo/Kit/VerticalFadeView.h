#pragma once

#include <QWidget>

// A shade that is clear at the top and darkest at the bottom: black at
// alpha 0, 0.25 and 0.78 at 0, 40 % and 100 % of the height.
class VerticalFadeView : public QWidget
{
    Q_OBJECT

public:
    explicit VerticalFadeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
