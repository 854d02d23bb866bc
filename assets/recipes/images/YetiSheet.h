#pragma once

#include <QImage>

// The yeti's walk: 80 frames of 160 x 128 pixels in 10 columns and 8 rows,
// two strides to the right per cycle, one step every 20 frames.
class YetiSheet {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 8;
    static constexpr int kCellWidth = 160;
    static constexpr int kCellHeight = 128;
    static constexpr int kFrames = 80;

    static QImage render();
    static QImage frame(int index);
};
