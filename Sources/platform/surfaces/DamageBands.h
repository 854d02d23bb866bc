#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

// What a window tells the X server changed in a frame: a list of at most a
// few hundred rectangles. The drawn and cleared rectangles (often thousands
// of small ones) are rounded out to a grid of narrow cells in row bands;
// each band becomes horizontal runs (near runs merged), and neighbouring
// bands with the same runs become one rectangle. Over the budget, the
// narrowest gaps of the whole window are closed first. The server and the
// compositor then copy and blend about what changed (a thin rain streak
// stays a narrow column, not a 32-pixel block), in a few hundred requests
// at most instead of one per flake.
class DamageBands
{
public:
    static constexpr int cellWidth = 8;
    static constexpr int bandHeight = 32;
    // Gaps of up to this many cells inside a band are sent along.
    static constexpr int mergedGap = 2;
    // At most this many rectangles a frame: the narrowest gaps of the whole
    // window are closed first, which adds the fewest pixels.
    static constexpr int rectBudget = 400;

    // Empties the list for a window of `pixels`.
    void reset(const QSize& pixels);
    // Marks `rect` (window pixels) as changed; clipped to the window.
    void add(const QRect& rect);
    void addAll();

    bool isEmpty() const { return !m_all && !m_any; }
    bool coversAll() const { return m_all; }
    // The merged rectangles, banded and sorted as QRegion wants them.
    QRegion region() const;

private:
    QSize m_size;
    int m_columns = 0;
    int m_bands = 0;
    bool m_all = false;
    bool m_any = false;
    std::vector<uint8_t> m_cells;
};
