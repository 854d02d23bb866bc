#pragma once

#include <QWidget>

// The menu header's shade over the scene picture: a gradient from clear at
// the bottom edge through 25 % black halfway to 82 % black at the top, and
// a 32-pixel band of 42 % black along the bottom, behind the place line.
// Under the two small lines (the weather line and the place line) a further
// soft strip of shade keeps them legible over snow and sky.
class MenuShadeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandHeight = 32;
    // The strips under the small lines, in the header's coordinates from the
    // top (weather line) and from the bottom (place line).
    static constexpr int weatherStripTop = 30;
    static constexpr int weatherStripHeight = 18;
    static constexpr int placeStripHeight = 24;
    static constexpr double stripStrength = 0.78;

    explicit MenuShadeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
