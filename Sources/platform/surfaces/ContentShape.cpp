#include "platform/surfaces/ContentShape.h"

#include <algorithm>
#include <limits>

void ContentShape::reset(const QSize& pixels)
{
    m_size = pixels;
    m_columns = std::max(0, (pixels.width() + cellSize - 1) / cellSize);
    m_rows = std::max(0, (pixels.height() + cellSize - 1) / cellSize);
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    m_lastDrawn.assign(cells, -std::numeric_limits<double>::infinity());
    m_drawnNow.assign(cells, 0);
    m_inside.assign(cells, 1);
    m_whole = true;
    m_drewAll = false;
    m_lastReview = -1e9;
    m_allSince = -1e9;
    m_added = QRegion();
}

void ContentShape::mark(const QRect& rect)
{
    const QRect r = rect.intersected(QRect(QPoint(), m_size));
    if (r.isEmpty())
        return;
    const int c0 = r.left() / cellSize;
    const int c1 = r.right() / cellSize;
    const int r0 = r.top() / cellSize;
    const int r1 = r.bottom() / cellSize;
    for (int row = r0; row <= r1; ++row)
        std::fill_n(m_drawnNow.begin() + ptrdiff_t(row) * m_columns + c0, c1 - c0 + 1, uint8_t(1));
}

void ContentShape::markAll()
{
    m_drewAll = true;
}

int ContentShape::count(const std::vector<uint8_t>& cells)
{
    return int(std::count(cells.begin(), cells.end(), uint8_t(1)));
}

std::vector<uint8_t> ContentShape::recent(double now) const
{
    std::vector<uint8_t> cells(m_lastDrawn.size(), 0);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (now - m_lastDrawn[size_t(row) * size_t(m_columns) + size_t(column)] > holdSeconds)
                continue;
            for (int y = std::max(0, row - 1); y <= std::min(m_rows - 1, row + 1); ++y) {
                for (int x = std::max(0, column - 1); x <= std::min(m_columns - 1, column + 1); ++x)
                    cells[size_t(y) * size_t(m_columns) + size_t(x)] = 1;
            }
        }
    }
    return cells;
}

QRegion ContentShape::regionOf(const std::vector<uint8_t>& cells) const
{
    // One rectangle per run of cells in a row; QRegion joins equal rows.
    std::vector<QRect> rects;
    const QRect window(QPoint(), m_size);
    for (int row = 0; row < m_rows; ++row) {
        int start = -1;
        for (int column = 0; column <= m_columns; ++column) {
            const bool in = column < m_columns && cells[size_t(row) * size_t(m_columns) + size_t(column)];
            if (in && start < 0) {
                start = column;
            } else if (!in && start >= 0) {
                rects.push_back(
                    QRect(start * cellSize, row * cellSize, (column - start) * cellSize, cellSize).intersected(window));
                start = -1;
            }
        }
    }
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

QRegion ContentShape::region() const
{
    if (m_whole)
        return QRegion(QRect(QPoint(), m_size));
    return regionOf(m_inside);
}

bool ContentShape::update(double now)
{
    m_added = QRegion();
    const size_t cells = m_lastDrawn.size();
    if (cells == 0)
        return false;
    if (m_drewAll) {
        std::fill(m_lastDrawn.begin(), m_lastDrawn.end(), now);
        m_allSince = now;
    }
    bool outside = false;
    for (size_t i = 0; i < cells; ++i) {
        if (!m_drawnNow[i] && !m_drewAll)
            continue;
        m_lastDrawn[i] = now;
        outside = outside || !m_inside[i];
    }
    std::fill(m_drawnNow.begin(), m_drawnNow.end(), uint8_t(0));
    m_drewAll = false;
    const int wholeCells = int(wholeShare * double(cells));

    if (m_whole) {
        // Whole until the content has kept to a small part for a while.
        if (now - m_lastReview < reviewSeconds || now - m_allSince <= holdSeconds)
            return false;
        m_lastReview = now;
        std::vector<uint8_t> shape = recent(now);
        if (count(shape) > wholeCells)
            return false;
        m_inside = std::move(shape);
        m_whole = false;
        return true;
    }
    if (outside) {
        // Widen at once: what was drawn, and what was there already.
        std::vector<uint8_t> shape = recent(now);
        const QRegion before = regionOf(m_inside);
        for (size_t i = 0; i < cells; ++i)
            shape[i] = shape[i] || m_inside[i];
        if (count(shape) > wholeCells + wholeCells / 5) {
            m_whole = true;
            std::fill(m_inside.begin(), m_inside.end(), uint8_t(1));
            m_added = QRegion(QRect(QPoint(), m_size)) - before;
        } else {
            m_inside = std::move(shape);
            m_added = regionOf(m_inside) - before;
        }
        m_lastReview = now;
        return true;
    }
    if (now - m_lastReview < reviewSeconds)
        return false;
    m_lastReview = now;
    std::vector<uint8_t> shape = recent(now);
    const int had = count(m_inside);
    const int has = count(shape);
    // Not for a cell or two: each change has the compositor look again.
    if (has >= had || had - has < std::max(4, had / 8))
        return false;
    m_inside = std::move(shape);
    return true;
}
