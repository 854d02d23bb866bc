// The frame rule: where a window's edges are under each kind of window
// manager, and what hostile extents do to it.
#include "core/WindowFrame.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Extents = std::vector<uint32_t>;

constexpr uint32_t intMin = uint32_t(INT_MAX) + 1u; // reads as INT_MIN when taken as a signed value

} // namespace

TEST(WindowFrame, OneRuleForEveryKindOfManager)
{
    const Rect client(300, 200, 500, 200);
    struct Case
    {
        const char* what;
        Extents frameExtents;
        Extents clientShadow;
        std::optional<Rect> topLevel;
        Rect outer;
        Rect visible;
    };
    const Case cases[] = {
        {"reparenting manager with extents (openbox, xfwm4, KWin)", {4, 4, 24, 4}, {}, Rect(296, 176, 508, 228),
         Rect(296, 176, 508, 228), client},
        {"extents win over the holder", {1, 1, 20, 1}, {}, Rect(0, 0, 1920, 1080), Rect(299, 180, 502, 221), client},
        {"client-side decorations: the shadow is trimmed", {}, {10, 12, 8, 14}, std::nullopt,
         Rect(310, 208, 478, 178), Rect(310, 208, 478, 178)},
        {"client-side decorations win over the manager's extents", {0, 0, 0, 0}, {10, 10, 10, 10},
         Rect(290, 190, 520, 220), Rect(310, 210, 480, 180), Rect(310, 210, 480, 180)},
        {"no extents, reparented (i3): the holder with its title bar", {}, {}, Rect(300, 180, 500, 220),
         Rect(300, 180, 500, 220), client},
        {"no extents, not reparented: the client alone", {}, {}, std::nullopt, client, client},
        {"no extents, an empty holder: the client alone", {}, {}, Rect(300, 200, 0, 0), client, client},
        {"torn extents count as unset", {4, 4, 24}, {1, 2}, std::nullopt, client, client},
        {"extents of zero (a borderless manager)", {0, 0, 0, 0}, {}, std::nullopt, client, client},
        {"hostile extents are capped", {intMin, intMin, 0xFFFFFFFFu, 3}, {}, std::nullopt,
         Rect(300 - 10000, 200 - 10000, 500 + 20000, 200 + 10003), client},
        {"a shadow wider than the window keeps the window whole", {}, {intMin, intMin, 0, 0}, std::nullopt, client,
         client},
        {"a shadow exactly as wide as the window keeps it whole", {}, {250, 250, 0, 0}, std::nullopt, client, client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFrame::Facts facts{client, c.frameExtents, c.clientShadow, c.topLevel};
        EXPECT_EQ(WindowFrame::outer(facts), c.outer);
        EXPECT_EQ(WindowFrame::visibleClient(facts), c.visible);
    }
}
