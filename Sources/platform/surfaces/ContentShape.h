#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

// The part of a window a compositor is to copy and blend: coarse cells
// around what the window draws, with a margin. A window over a whole
// monitor that draws on a few strips of it then costs the compositor those
// strips on every frame it draws, not the monitor.
//
// The shape grows at once to hold whatever a frame draws, so nothing drawn
// is ever cut off; it gives back what is no longer drawn only when asked
// (shrink()), which the window does a moment later. Something that moves
// changes the shape when it enters another cell, and a trail it leaves is
// given back at most once in that moment, not on every frame.
class ContentShape
{
public:
    // Cells of this many logical pixels, around rectangles widened by the
    // margin: a snow cap that deepens or a window that moves a little stays
    // in the same cells.
    static constexpr int cell = 32;
    static constexpr int margin = 8;

    // For a window of `pixels` (logical). Until the next grow() the shape
    // is unknown: grow() then sets it whole.
    void reset(const QSize& pixels);
    // What a frame draws: `logical` rectangles, `device` rectangles at
    // `ratio` device pixels per logical pixel, or with `all` the window.
    void setWanted(const std::vector<QRect>& logical, const std::vector<QRect>& device, double ratio, bool all);
    // Adds to the shape what is wanted and not in it; true when it
    // changed, and then `added` holds what it gained (logical pixels).
    bool grow(QRegion* added);
    // Whether the shape holds cells that are no longer wanted.
    bool hasSurplus() const;
    // Makes the shape what is wanted; true when it changed.
    bool shrink();
    // The shape in logical pixels, within the window.
    QRegion region() const { return regionOf(m_shape); }

private:
    void mark(const QRect& rect);
    QRegion regionOf(const std::vector<uint8_t>& cells) const;

    QSize m_size;
    int m_columns = 0;
    int m_rows = 0;
    bool m_known = false;
    std::vector<uint8_t> m_shape;
    std::vector<uint8_t> m_wanted;
};
