#include "platform/surfaces/DamageBands.h"

#include <algorithm>
#include <utility>

void DamageBands::reset(const QSize& pixels)
{
    m_size = pixels;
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

    using Run = std::pair<int, int>; // first and last cell
    std::vector<QRect> rects;
    std::vector<Run> runs;
    std::vector<Run> previous;
    int previousTop = 0;
    auto emit = [&](const std::vector<Run>& band, int top, int bottom) {
        for (const Run& run : band) {
            const QRect cells(run.first * cellWidth, top, (run.second - run.first + 1) * cellWidth, bottom - top);
            rects.push_back(cells.intersected(window));
        }
    };
    for (int b = 0; b < m_bands; ++b) {
        runs.clear();
        const uint8_t* row = m_cells.data() + size_t(b) * size_t(m_columns);
        for (int c = 0; c < m_columns; ++c) {
            if (!row[c])
                continue;
            if (!runs.empty() && c - runs.back().second - 1 <= mergedGap)
                runs.back().second = c;
            else
                runs.emplace_back(c, c);
        }
        // Too many runs: close the narrowest gaps until few remain.
        while (runs.size() > size_t(runsPerBand)) {
            size_t narrowest = 0;
            for (size_t i = 1; i + 1 < runs.size(); ++i) {
                if (runs[i + 1].first - runs[i].second < runs[narrowest + 1].first - runs[narrowest].second)
                    narrowest = i;
            }
            runs[narrowest].second = runs[narrowest + 1].second;
            runs.erase(runs.begin() + ptrdiff_t(narrowest) + 1);
        }
        if (runs == previous)
            continue; // the band above grows down over this one
        emit(previous, previousTop, b * bandHeight);
        previous = runs;
        previousTop = b * bandHeight;
    }
    emit(previous, previousTop, m_bands * bandHeight);

    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
