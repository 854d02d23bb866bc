#pragma once

#include <QImage>

// The sleigh's flight sheet: 7 x 10 cells of 460 x 116 pixels, frames 0-66 in
// reading order, flying right. The sleigh itself (what answers clicks) lies
// in the leftmost 135 columns of each cell; the reindeer pull it from the
// right. The three cells after the last frame stay empty.
class SleighSheet {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 10;
    static constexpr int kCellWidth = 460;
    static constexpr int kCellHeight = 116;
    static constexpr int kFrames = 67;
    static constexpr int kSleighColumns = 135;

    static QImage render();
    static QImage frame(int index);
};
