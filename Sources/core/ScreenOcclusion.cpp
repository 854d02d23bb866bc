/*
 * Works out for a screen whether a full-screen window takes it and whether windows together hide
 * all of it. evaluate walks the windows from the top down and collects the frames that count;
 * covers then cuts those frames out of the screen one after another and looks whether anything is
 * left.
 */
#include "core/ScreenOcclusion.h"

namespace {

// `from` less `hole`, as up to four rectangles that do not overlap.
void subtract(const Rect& from, const Rect& hole, std::vector<Rect>& out)
{
    const Rect cut = from.intersection(hole);
    if (cut.isEmpty()) {
        out.push_back(from);
        return;
    }
    // The strips above and below the cut take the full width, those beside it just the cut's
    // height, so corners are not counted twice. A 10 by 10 square less a centred 4 by 4 hole gives
    // two strips of 10 by 3 and two of 3 by 4.
    if (cut.minY() > from.minY())
        out.emplace_back(from.minX(), from.minY(), from.width(), cut.minY() - from.minY());
    if (cut.maxY() < from.maxY())
        out.emplace_back(from.minX(), cut.maxY(), from.width(), from.maxY() - cut.maxY());
    if (cut.minX() > from.minX())
        out.emplace_back(from.minX(), cut.minY(), cut.minX() - from.minX(), cut.height());
    if (cut.maxX() < from.maxX())
        out.emplace_back(cut.maxX(), cut.minY(), from.maxX() - cut.maxX(), cut.height());
}

} // namespace

bool ScreenOcclusion::covers(const Rect& area, const std::vector<Rect>& rects)
{
    if (area.isEmpty())
        return false;
    std::vector<Rect> left{area.standardized()};
    std::vector<Rect> next;
    for (const Rect& rect : rects) {
        if (rect.isEmpty())
            continue;
        next.clear();
        for (const Rect& piece : left)
            subtract(piece, rect.standardized(), next);
        left.swap(next);
        if (left.empty())
            return true;
        // Dozens of ragged windows could split the rest into many slivers;
        // past this it is certainly not worth the work to know.
        if (left.size() > 512)
            return false;
    }
    return left.empty();
}

ScreenVisibility ScreenOcclusion::evaluate(const Rect& screen, const std::vector<OcclusionWindow>& windows)
{
    ScreenVisibility result;
    std::vector<Rect> frames;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!it->frame.intersects(screen))
            continue;
        // Tested before the ignored flag, so a desktop window that spans the screen ends the walk
        // even when it is also marked ignored.
        if (it->desktop && it->frame.contains(screen))
            break;
        if (it->ignored)
            continue;
        if (it->fullscreen || it->client.contains(screen))
            result.fullscreen = true;
        frames.push_back(it->frame);
    }
    result.covered = covers(screen, frames);
    return result;
}

std::vector<ScreenVisibility> ScreenOcclusion::evaluate(const std::vector<Rect>& screens,
                                                        const std::vector<OcclusionWindow>& windows)
{
    std::vector<ScreenVisibility> out;
    out.reserve(screens.size());
    for (const Rect& screen : screens)
        out.push_back(evaluate(screen, windows));
    return out;
}
