#pragma once

#include <QWidget>

// The menu header's shade over the scene picture: a smooth gradient from
// clear at the bottom edge through 25 % black halfway up to 82 % black at
// the top, and a 32-pixel band of 42 % black along the bottom, behind the
// place line. Nothing else: the small lines keep their legibility with a
// soft halo of their own (MenuHeaderView), so no edge of shade shows across
// the picture.
class MenuShadeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandHeight = 32;

    explicit MenuShadeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
