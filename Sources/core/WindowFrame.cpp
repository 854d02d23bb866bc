#include "core/WindowFrame.h"

#include <algorithm>
#include <utility>

namespace {

bool isSet(const std::vector<uint32_t>& extents)
{
    return extents.size() == 4;
}

double extent(uint32_t value)
{
    return double(std::min(value, WindowFrame::maximumExtent));
}

// Left, right, top, bottom added on each side (negative values shrink).
Rect grown(const Rect& r, const std::vector<uint32_t>& extents, double sign)
{
    const double left = sign * extent(extents[0]);
    const double right = sign * extent(extents[1]);
    const double top = sign * extent(extents[2]);
    const double bottom = sign * extent(extents[3]);
    return Rect(r.minX() - left, r.minY() - top, r.width() + left + right, r.height() + top + bottom);
}

// _COMPIZ_WINDOW_DECOR of a decoration drawn from a pixmap, in the layout
// of compiz's decoration library since its version 20110504: the version,
// the kind, the number of decorations, then the first one's pixmap and its
// extents (left, right, top, bottom) of the input area, the input area when
// maximized, the border drawn and the border drawn when maximized.
constexpr int32_t kDecorationVersion = 20110504;
constexpr int32_t kPixmapDecoration = 1;
constexpr size_t kInputTop = 6;
constexpr size_t kMaximizedInputTop = 10;
constexpr size_t kBorderTop = 14;
constexpr size_t kMaximizedBorderTop = 18;
constexpr size_t kDecorationValues = 20;

} // namespace

std::optional<double> WindowFrame::compizBorderTop(const std::vector<int32_t>& decoration, uint32_t frameTop)
{
    if (decoration.size() < kDecorationValues || decoration[0] != kDecorationVersion
        || decoration[1] != kPixmapDecoration || decoration[2] < 1)
        return std::nullopt;
    // The pair whose input area the manager published as the extents.
    for (const auto& [input, border] :
         {std::pair{kInputTop, kBorderTop}, std::pair{kMaximizedInputTop, kMaximizedBorderTop}}) {
        const int32_t top = decoration[input];
        if (top < 0 || uint32_t(top) != frameTop)
            continue;
        const int32_t drawn = decoration[border];
        if (drawn >= 0 && drawn < top)
            return double(drawn);
        return std::nullopt;
    }
    return std::nullopt;
}

Rect WindowFrame::visibleClient(const Facts& facts)
{
    if (!isSet(facts.clientShadow))
        return facts.client;
    const Rect trimmed = grown(facts.client, facts.clientShadow, -1.0);
    // Margins wider than the window are nonsense: keep the window whole.
    const bool sane = facts.client.width() - extent(facts.clientShadow[0]) - extent(facts.clientShadow[1]) > 0
        && facts.client.height() - extent(facts.clientShadow[2]) - extent(facts.clientShadow[3]) > 0;
    return sane ? trimmed : facts.client;
}

Rect WindowFrame::outer(const Facts& facts)
{
    if (isSet(facts.clientShadow))
        return visibleClient(facts);
    Rect frame = facts.client;
    if (isSet(facts.frameExtents)) {
        frame = grown(facts.client, facts.frameExtents, 1.0);
        if (const auto drawn = compizBorderTop(facts.compizDecoration, facts.frameExtents[2])) {
            const double top = facts.client.minY() - *drawn;
            frame = Rect(frame.minX(), top, frame.width(), frame.maxY() - top);
        }
    } else if (facts.topLevel && !facts.topLevel->isEmpty()) {
        frame = *facts.topLevel;
    }
    // A shaped frame is drawn only within its shape.
    if (facts.topLevel && facts.topLevelShape) {
        const Rect drawn = frame.intersection(*facts.topLevelShape);
        if (!drawn.isEmpty())
            frame = drawn;
    }
    return frame;
}
