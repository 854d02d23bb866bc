/*
 * Collects the changed parts of a window as marked grid cells and turns them into a region of few
 * rectangles. Once addAll() is called, add() has no effect until reset(). region() works in
 * stages: it finds runs of cells in each band, closes more gaps if there are too many runs, then
 * stacks equal neighbouring bands. The result can cover more than was added, but not less within
 * the window.
 */
#include "platform/surfaces/DamageBands.h"

#include <algorithm>
#include <utility>

void DamageBands::reset(const QSize& pixels)
{
    m_size = pixels;
    // Rounded up for a partial last cell; the lower limit keeps a negative size from becoming a
    // huge unsigned cell count.
    m_columns = std::max(0, (pixels.width() + cellWidth - 1) / cellWidth);
    m_bands = std::max(0, (pixels.height() + bandHeight - 1) / bandHeight);
    m_cells.assign(size_t(m_columns) * size_t(m_bands), 0);
    m_all = false;
    m_any = false;
}

void DamageBands::addAll()
{
    m_all = true;
}

void DamageBands::add(const QRect& rect)
{
    if (m_all)
        return;
    const QRect r = rect.intersected(QRect(QPoint(), m_size));
    if (r.isEmpty())
        return;
    const int c0 = r.left() / cellWidth;
    const int c1 = r.right() / cellWidth;
    const int b0 = r.top() / bandHeight;
    const int b1 = r.bottom() / bandHeight;
    for (int b = b0; b <= b1; ++b)
        std::fill_n(m_cells.begin() + ptrdiff_t(b) * m_columns + c0, c1 - c0 + 1, uint8_t(1));
    m_any = true;
}

QRegion DamageBands::region() const
{
    const QRect window(QPoint(), m_size);
    if (m_all)
        return QRegion(window);
    if (!m_any)
        return {};

    // Each band's runs of marked cells, near ones joined.
    using Run = std::pair<int, int>; // first and last cell
    std::vector<std::vector<Run>> bands(static_cast<size_t>(m_bands));
    size_t count = 0;
    for (int b = 0; b < m_bands; ++b) {
        std::vector<Run>& runs = bands[size_t(b)];
        const uint8_t* row = m_cells.data() + size_t(b) * size_t(m_columns);
        for (int c = 0; c < m_columns; ++c) {
            if (!row[c])
                continue;
            // Counts the clear cells in between: a run ending at 3 and a marked cell at 6 have a
            // gap of 2.
            if (!runs.empty() && c - runs.back().second - 1 <= mergedGap)
                runs.back().second = c;
            else
                runs.emplace_back(c, c);
        }
        count += runs.size();
    }
    // Too many rectangles: close the narrowest gaps of the whole window,
    // which adds the fewest pixels, until the budget is kept.
    const size_t budget = size_t(rectBudget);
    std::vector<int> gaps;
    if (count > budget) {
        for (const std::vector<Run>& runs : bands) {
            for (size_t i = 0; i + 1 < runs.size(); ++i)
                gaps.push_back(runs[i + 1].first - runs[i].second - 1);
        }
    }
    if (count > budget && !gaps.empty()) {
        // Each closed gap removes one run. When the bands alone exceed the budget, all gaps close
        // and one run per non-empty band remains.
        const size_t closing = std::min(count - budget, gaps.size());
        // Afterwards the first `closing` entries are the smallest gaps. For gaps 5, 3, 9, 3, 5
        // with three to close, `widest` is 5, two are narrower, and only the first gap of 5 met
        // below closes.
        std::nth_element(gaps.begin(), gaps.begin() + ptrdiff_t(closing - 1), gaps.end());
        const int widest = gaps[closing - 1];
        // Gaps narrower than the widest closed one all close; of those just
        // as wide, only as many as still needed.
        size_t narrower = 0;
        for (size_t i = 0; i < closing; ++i)
            narrower += gaps[i] < widest ? 1 : 0;
        size_t equalToClose = closing - narrower;
        for (std::vector<Run>& runs : bands) {
            std::vector<Run> joined;
            for (const Run& run : runs) {
                if (!joined.empty()) {
                    const int gap = run.first - joined.back().second - 1;
                    if (gap < widest || (gap == widest && equalToClose > 0)) {
                        if (gap == widest)
                            --equalToClose;
                        joined.back().second = run.second;
                        continue;
                    }
                }
                joined.push_back(run);
            }
            runs = std::move(joined);
        }
    }

    std::vector<QRect> rects;
    std::vector<Run> previous;
    int previousTop = 0;
    auto emit = [&](const std::vector<Run>& band, int top, int bottom) {
        for (const Run& run : band) {
            const QRect cells(run.first * cellWidth, top, (run.second - run.first + 1) * cellWidth, bottom - top);
            rects.push_back(cells.intersected(window));
        }
    };
    for (int b = 0; b < m_bands; ++b) {
        const std::vector<Run>& runs = bands[size_t(b)];
        // Leading empty bands match the initially empty `previous` and are skipped as well.
        if (runs == previous)
            continue; // the band above grows down over this one
        emit(previous, previousTop, b * bandHeight);
        previous = runs;
        previousTop = b * bandHeight;
    }
    emit(previous, previousTop, m_bands * bandHeight);

    QRegion region;
    // setRects() needs disjoint rectangles sorted by top, then left, with equal heights within a
    // band; emitting whole bands downwards, runs left to right, provides that.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
