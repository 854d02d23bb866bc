/*
 * Keeps two byte grids over the window: the cells a frame wants and the cells the shape holds.
 * setWanted() fills the first from rectangles, grow() merges it into the second, and shrink()
 * copies it over. reset() has to come first, since it sizes both grids and the cell arithmetic
 * relies on those sizes. regionOf() turns a grid back into rectangles clipped to the window.
 */
#include "platform/surfaces/ContentShape.h"

#include <algorithm>
#include <cmath>

void ContentShape::reset(const QSize& pixels)
{
    m_size = pixels;
    // Rounded up so that a partial last cell counts: 100 pixels give (100 + 31) / 32 = 4 columns.
    m_columns = pixels.isEmpty() ? 0 : (pixels.width() + cell - 1) / cell;
    m_rows = pixels.isEmpty() ? 0 : (pixels.height() + cell - 1) / cell;
    m_known = false;
    m_shape.assign(size_t(m_columns) * size_t(m_rows), 0);
    m_wanted.assign(m_shape.size(), 0);
}

void ContentShape::mark(const QRect& rect)
{
    // Clipping after widening keeps the indices inside the grid. A rectangle over x 30 to 39
    // widens to 22 to 47 and marks columns 0 and 1.
    const QRect widened = rect.adjusted(-margin, -margin, margin, margin) & QRect(QPoint(), m_size);
    if (widened.isEmpty())
        return;
    const int right = widened.right() / cell;
    const int bottom = widened.bottom() / cell;
    for (int row = widened.top() / cell; row <= bottom; ++row)
        std::fill_n(m_wanted.begin() + row * m_columns + widened.left() / cell, right - widened.left() / cell + 1, 1);
}

void ContentShape::setWanted(const std::vector<QRect>& logical, const std::vector<QRect>& device, double ratio,
                             bool all)
{
    std::fill(m_wanted.begin(), m_wanted.end(), all ? 1 : 0);
    if (all)
        return;
    for (const QRect& rect : logical)
        mark(rect);
    // Written as a negation so that NaN is replaced too.
    if (!(ratio > 0.0))
        ratio = 1.0;
    for (const QRect& rect : device) {
        // Rounds outwards so no touched logical pixel is lost: device x 15 to 30 at ratio 1.5
        // becomes 10 to 21, the end being exclusive.
        const int left = int(std::floor(rect.left() / ratio));
        const int top = int(std::floor(rect.top() / ratio));
        const int right = int(std::ceil((rect.right() + 1) / ratio));
        const int bottom = int(std::ceil((rect.bottom() + 1) / ratio));
        mark(QRect(left, top, right - left, bottom - top));
    }
}

bool ContentShape::grow(QRegion* added)
{
    std::vector<uint8_t> gained(m_wanted.size(), 0);
    // The first call after reset() reports a change even when nothing is wanted.
    bool changed = !m_known;
    for (size_t i = 0; i < m_wanted.size(); ++i) {
        if (m_wanted[i] && (!m_shape[i] || !m_known)) {
            gained[i] = 1;
            changed = true;
        }
    }
    if (!changed)
        return false;
    if (!m_known)
        std::fill(m_shape.begin(), m_shape.end(), 0);
    m_known = true;
    for (size_t i = 0; i < m_wanted.size(); ++i)
        m_shape[i] = m_shape[i] | m_wanted[i];
    if (added)
        *added = regionOf(gained);
    return true;
}

bool ContentShape::hasSurplus() const
{
    // A difference means surplus only once grow() has taken in the current wanted cells.
    return m_known && m_shape != m_wanted;
}

bool ContentShape::shrink()
{
    if (!hasSurplus())
        return false;
    m_shape = m_wanted;
    return true;
}

QRegion ContentShape::regionOf(const std::vector<uint8_t>& cells) const
{
    // Runs of cells along each row; a row with the same runs as the row
    // above extends them.
    std::vector<QRect> rects;
    std::vector<QRect> above;
    std::vector<QRect> row;
    const QRect window(QPoint(), m_size);
    for (int r = 0; r < m_rows; ++r) {
        row.clear();
        const uint8_t* line = cells.data() + size_t(r) * size_t(m_columns);
        for (int c = 0; c < m_columns;) {
            if (!line[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < m_columns && line[end])
                ++end;
            row.push_back(QRect(c * cell, r * cell, (end - c) * cell, cell) & window);
            c = end;
        }
        // An empty row never matches, so it closes the rectangles above it.
        const bool same = !row.empty() && row.size() == above.size()
            && std::equal(row.begin(), row.end(), above.begin(), [](const QRect& a, const QRect& b) {
                   return a.left() == b.left() && a.width() == b.width() && a.top() == b.bottom() + 1;
               });
        if (same) {
            for (size_t i = 0; i < row.size(); ++i)
                above[i].setBottom(row[i].bottom());
        } else {
            rects.insert(rects.end(), above.begin(), above.end());
            above = row;
        }
    }
    rects.insert(rects.end(), above.begin(), above.end());
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}
