#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

// What a window tells the X server changed in a frame: a short list of
// rectangles. The drawn and cleared rectangles (often thousands of small
// ones) are rounded out to a coarse grid of cells; each row band of cells
// becomes a few horizontal runs (near runs merged, at most a handful a
// band), and neighbouring bands with the same runs become one rectangle.
// The server and the compositor then copy and blend only about what
// changed, in a few dozen requests at most instead of one per flake.
class DamageBands
{
public:
    static constexpr int cellWidth = 32;
    static constexpr int bandHeight = 32;
    // Gaps of up to this many cells inside a band are sent along.
    static constexpr int mergedGap = 1;
    static constexpr int runsPerBand = 6;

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
