// The frame rule: where a window's edges are under each kind of window
// manager, and what hostile extents do to it.
#include "core/WindowFrame.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Extents = std::vector<uint32_t>;

// Added as unsigned, since INT_MAX + 1 would overflow a signed int.
constexpr uint32_t intMin = uint32_t(INT_MAX) + 1u; // reads as INT_MIN when taken as a signed value

} // namespace

TEST(WindowFrame, OneRuleForEveryKindOfManager)
{
    // Rects are x, y, width, height, and extents are left, right, top, bottom. With {4, 4, 24, 4}
    // the outer frame starts at 300 - 4 = 296 and 200 - 24 = 176, and measures 508 by 228.
    const Rect client(300, 200, 500, 200);
    struct Case
    {
        const char* what;
        Extents frameExtents;
        Extents clientShadow;
        // Empty when the window has no holder around it.
        std::optional<Rect> topLevel;
        Rect outer;
        Rect visible;
    };
    // The rows fix an order of precedence for the outer frame: a client shadow first, then the
    // manager's extents, then a non-empty holder, then the client alone. A shadow shrinks the
    // outer and the visible rectangle alike; the other sources leave the visible one at the
    // client. Lists that do not have four values are skipped. Each extent is capped at 10000, so
    // the hostile row grows the width by 20000 and the height by 10000 + 3. A shadow that leaves
    // no width, such as 250 + 250 of 500, is dropped.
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
        // Shape and decoration stay empty here, so only extents, shadow and holder can decide.
        const WindowFrame::Facts facts{client, c.frameExtents, c.clientShadow, c.topLevel, std::nullopt, {}};
        EXPECT_EQ(WindowFrame::outer(facts), c.outer);
        EXPECT_EQ(WindowFrame::visibleClient(facts), c.visible);
    }
}

namespace {

// compiz's decoration property: version, kind (a pixmap), one decoration,
// its pixmap, then the extents (left, right, top, bottom) of its input area,
// of that area maximized, of the border it draws and of that border
// maximized, and what follows (sizes, the quads), left out here.
std::vector<int32_t> compizDecoration(std::vector<int32_t> input, std::vector<int32_t> maximizedInput,
                                      std::vector<int32_t> border, std::vector<int32_t> maximizedBorder)
{
    // Version and kind sit at index 0 and 1, where the tests below overwrite them.
    std::vector<int32_t> out{20110504, 1, 1, 0x0c00007c};
    // The order is part of the layout. Four header values and four sets of four end at index 19.
    for (const auto* part : {&input, &maximizedInput, &border, &maximizedBorder})
        out.insert(out.end(), part->begin(), part->end());
    // Values after the extents must not disturb the reading.
    out.insert(out.end(), {87, 0, 0, 0, 0, 12});
    return out;
}

} // namespace

// A frame padded with an invisible border to resize by: its top edge is
// where the frame is drawn, not where its extents end (gtk-window-decorator
// under compiz pads by 10 pixels; a shaped frame window shows its drawn part).
TEST(WindowFrame, PaddedFramesEndWhereTheyAreDrawn)
{
    const Rect client(306, 221, 500, 300);
    // Taken as they are, these give Rect(292, 187, 528, 348), the result of every row below where
    // the padding is not trimmed.
    const Extents padded{14, 14, 34, 14};
    // The first two sets are matched against the published extents; the border set of the matching
    // pair then tells how much of the top is drawn.
    const auto gtkDecorator = compizDecoration({14, 14, 34, 14}, {4, 4, 28, 4}, {0, 0, 24, 1}, {0, 0, 24, 1});
    std::vector<int32_t> otherVersion = gtkDecorator;
    otherVersion[0] = 20080529;
    std::vector<int32_t> windowKind = gtkDecorator;
    windowKind[1] = 2;
    // Nineteen values lack just the last extent, the shortest cut that leaves the sets incomplete.
    std::vector<int32_t> torn(gtkDecorator.begin(), gtkDecorator.begin() + 19);
    struct Case
    {
        const char* what;
        Extents frameExtents;
        std::vector<int32_t> decoration;
        std::optional<Rect> topLevel;
        // Read only together with a holder.
        std::optional<Rect> shape;
        Rect outer;
    };
    // Only the top edge moves for compiz: 34 published less 24 drawn leaves 10 pixels of padding,
    // so y goes from 187 to 197 and the height from 348 to 338, while the sides keep their 14.
    // Maximized, 28 - 24 trims 4. The drawn top must lie between zero and the published one, so 40
    // and -5 are both rejected. A shape is intersected with the frame: a larger one changes
    // nothing, and one that misses the frame is dropped instead of leaving an empty rectangle.
    const Case cases[] = {
        {"compiz: the top edge is where the border is drawn", padded, gtkDecorator, std::nullopt, std::nullopt,
         Rect(292, 197, 528, 338)},
        {"compiz, maximized: the maximized pair applies", {4, 4, 28, 4}, gtkDecorator, std::nullopt, std::nullopt,
         Rect(302, 197, 508, 328)},
        {"compiz, unpadded (its own theme): the extents hold", {6, 6, 21, 6},
         compizDecoration({6, 6, 21, 6}, {6, 6, 21, 6}, {6, 6, 21, 6}, {6, 6, 21, 6}), std::nullopt, std::nullopt,
         Rect(300, 200, 512, 327)},
        {"a decoration of other extents than the published ones is not ours to read", {11, 11, 39, 11},
         gtkDecorator, std::nullopt, std::nullopt, Rect(295, 182, 522, 350)},
        {"an unknown layout is left alone", padded, otherVersion, std::nullopt, std::nullopt,
         Rect(292, 187, 528, 348)},
        {"a decoration drawn by a window, not a pixmap, is left alone", padded, windowKind, std::nullopt,
         std::nullopt, Rect(292, 187, 528, 348)},
        {"a torn property is left alone", padded, torn, std::nullopt, std::nullopt, Rect(292, 187, 528, 348)},
        {"a border drawn taller than the extents is nonsense", padded,
         compizDecoration({14, 14, 34, 14}, {14, 14, 34, 14}, {0, 0, 40, 1}, {0, 0, 40, 1}), std::nullopt,
         std::nullopt, Rect(292, 187, 528, 348)},
        {"a negative border is nonsense", padded,
         compizDecoration({14, 14, 34, 14}, {14, 14, 34, 14}, {0, 0, -5, 1}, {0, 0, -5, 1}), std::nullopt,
         std::nullopt, Rect(292, 187, 528, 348)},
        {"a shaped frame window: cut to its shape", padded, {}, Rect(292, 187, 528, 348), Rect(302, 197, 510, 328),
         Rect(302, 197, 510, 328)},
        {"a shape reaching past the extents changes nothing", padded, {}, Rect(292, 187, 528, 348),
         Rect(280, 170, 560, 400), Rect(292, 187, 528, 348)},
        {"a shape beside the frame is ignored", padded, {}, Rect(292, 187, 528, 348), Rect(0, 0, 10, 10),
         Rect(292, 187, 528, 348)},
        {"no extents, a shaped holder (i3-like): its shape", {}, {}, Rect(300, 180, 500, 240),
         Rect(300, 190, 500, 230), Rect(300, 190, 500, 230)},
        {"a shape without a holder is not read", padded, {}, std::nullopt, Rect(302, 197, 510, 328),
         Rect(292, 187, 528, 348)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFrame::Facts facts{client, c.frameExtents, {}, c.topLevel, c.shape, c.decoration};
        EXPECT_EQ(WindowFrame::outer(facts), c.outer);
        // The client itself stays as it is.
        EXPECT_EQ(WindowFrame::visibleClient(facts), client);
    }
}
