#include "core/WindowFrame.h"

#include <algorithm>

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

} // namespace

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
    if (isSet(facts.frameExtents))
        return grown(facts.client, facts.frameExtents, 1.0);
    if (facts.topLevel && !facts.topLevel->isEmpty())
        return *facts.topLevel;
    return facts.client;
}
