#pragma once

#include <QImage>
#include <QRect>

#include <limits>
#include <vector>

// Rectangles of a 32-bit image to be made transparent before a frame is
// drawn over them, cleared top down as late as the drawing allows. A
// particle frame clears where the last frame's particles were and blits the
// new ones a pixel or two away: clearing each band just before the blits
// that need it touches that memory once while it is in the cache, instead
// of sweeping the frame twice.
//
// Whoever draws asks first: clearThrough(row) before drawing anything that
// reaches no lower than `row` (device pixels), clearAll() before drawing
// anything else. Whatever was drawn then never lies under a rectangle still
// to be cleared: those begin below every row drawn so far.
class DeferredClear
{
public:
    // `rects` (device pixels) are sorted by their top; they must outlive
    // this object.
    DeferredClear(QImage& target, std::vector<QRect>& rects);
    // The same, but the rectangles are put back to what `backdrop` (of the
    // target's size and format, outliving this object) holds there instead
    // of transparent.
    DeferredClear(QImage& target, std::vector<QRect>& rects, const QImage& backdrop);

    void clearThrough(int row)
    {
        while (m_next < m_rects.size() && m_rects[m_next].top() <= row)
            clearRect(m_rects[m_next++]);
    }
    void clearAll() { clearThrough(std::numeric_limits<int>::max()); }
    bool isDone() const { return m_next >= m_rects.size(); }

private:
    void clearRect(const QRect& rect);

    uchar* m_bits;
    const uchar* m_backdrop = nullptr;
    qsizetype m_backdropStride = 0;
    qsizetype m_stride;
    QRect m_bounds;
    const std::vector<QRect>& m_rects;
    size_t m_next = 0;
};
