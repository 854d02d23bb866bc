#include "platform/layers/DeferredClear.h"

#include <algorithm>
#include <cstring>

DeferredClear::DeferredClear(QImage& target, std::vector<QRect>& rects)
    : m_bits(target.depth() == 32 ? target.bits() : nullptr)
    , m_stride(target.bytesPerLine())
    , m_bounds(target.rect())
    , m_rects(rects)
{
    // Particles come in the order they were drawn, which is nearly by row:
    // an insertion sort only moves each a few places.
    const auto above = [](const QRect& a, const QRect& b) { return a.top() < b.top(); };
    if (!std::is_sorted(rects.begin(), rects.end(), above)) {
        size_t moves = 0;
        const size_t budget = 32 * rects.size() + 64;
        for (size_t i = 1; i < rects.size() && moves <= budget; ++i) {
            const QRect r = rects[i];
            size_t j = i;
            for (; j > 0 && r.top() < rects[j - 1].top(); --j, ++moves)
                rects[j] = rects[j - 1];
            rects[j] = r;
        }
        if (moves > budget)
            std::stable_sort(rects.begin(), rects.end(), above);
    }
    if (!m_bits)
        m_next = rects.size();
}

DeferredClear::DeferredClear(QImage& target, std::vector<QRect>& rects, const QImage& backdrop)
    : DeferredClear(target, rects)
{
    if (!m_bits)
        return;
    if (backdrop.size() == target.size() && backdrop.format() == target.format()) {
        m_backdrop = backdrop.constBits();
        m_backdropStride = backdrop.bytesPerLine();
    } else {
        // Nothing sound to put back: leave every pixel untouched.
        m_next = rects.size();
    }
}

void DeferredClear::clearRect(const QRect& wanted)
{
    QRect rect = wanted.intersected(m_bounds);
    if (rect.isEmpty())
        return;
    // Most rectangles are a particle a few pixels wide, where a call to
    // memset costs more than the stores. Clearing in whole 4-pixel chunks
    // (constant size, so the compiler writes one store inline) may clear a
    // few pixels more, which is harmless: those were cleared to be drawn
    // afresh anyway, or lie where nothing is drawn yet (below every row
    // drawn so far). Sprites are padded to whole chunks, so theirs clear
    // exactly.
    constexpr int chunk = 4;
    const int chunks = (rect.width() + chunk - 1) / chunk;
    if (rect.left() + chunks * chunk > m_bounds.width())
        rect.moveLeft(std::max(0, m_bounds.width() - chunks * chunk));
    uchar* row = m_bits + qsizetype(rect.top()) * m_stride + qsizetype(rect.left()) * 4;
    if (m_backdrop) {
        // Widening to whole chunks costs nothing here: the backdrop holds
        // the right pixels everywhere.
        const uchar* from = m_backdrop + qsizetype(rect.top()) * m_backdropStride + qsizetype(rect.left()) * 4;
        const size_t bytes = size_t(std::min(chunks * chunk, m_bounds.width() - rect.left())) * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y, row += m_stride, from += m_backdropStride)
            std::memcpy(row, from, bytes);
        return;
    }
    if (rect.left() + chunks * chunk > m_bounds.width()) {
        // Narrower than one chunk: the image is.
        const size_t bytes = size_t(rect.width()) * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y, row += m_stride)
            std::memset(row, 0, bytes);
        return;
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y, row += m_stride) {
        for (int c = 0; c < chunks; ++c)
            std::memset(row + c * chunk * 4, 0, chunk * 4);
    }
}
