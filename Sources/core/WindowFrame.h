#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where a top-level window's edges are, worked out from what the X server and
// the window manager say of it, in root pixels (y down). No server calls: the
// caller reads the facts, this decides.
//
// - Client-side decorations (_GTK_FRAME_EXTENTS): the client window includes
//   an invisible shadow margin; the window is the client less that margin,
//   title bar included.
// - Server-side frames (_NET_FRAME_EXTENTS): the window is the client grown
//   by the window manager's borders and title bar.
// - No extents at all (i3, for one): the window manager's frame is the
//   client's ancestor just below the root; a client that was not reparented
//   is its own frame.
// - Frames padded with an invisible border (to widen the grip for
//   resizing): the extents count the padding, so the frame is cut to where
//   it is drawn. A shaped frame window tells that by its bounding shape;
//   compiz's decorators (gtk-window-decorator, emerald), whose frame windows
//   take input only and are not shaped, by the decoration they describe on
//   the client (_COMPIZ_WINDOW_DECOR): the extents of the input area and of
//   the border drawn, the difference being the padding.
//
// Any client can write either property, so every extent is capped before use.
class WindowFrame
{
public:
    // Larger extents (left, right, top, bottom) are taken as this many pixels.
    static constexpr uint32_t maximumExtent = 10000;

    struct Facts
    {
        // The client window's area.
        Rect client;
        // _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS as read; anything but four
        // values counts as unset.
        std::vector<uint32_t> frameExtents;
        std::vector<uint32_t> clientShadow;
        // The root's child holding the client, when that is another window
        // (the window manager reparented it).
        std::optional<Rect> topLevel;
        // The extents of that window's bounding shape, when it is shaped.
        std::optional<Rect> topLevelShape;
        // _COMPIZ_WINDOW_DECOR as read (signed 32-bit values); empty when
        // unset.
        std::vector<int32_t> compizDecoration;
    };

    // The part of the client the user sees: without its shadow margins.
    static Rect visibleClient(const Facts& facts);
    // The window with its decorations, as far as they are drawn.
    static Rect outer(const Facts& facts);
    // How far the decoration compiz's decorator describes reaches above the
    // client, when that is less than the extents' top (`frameTop`): its
    // frame is padded above what it draws.
    static std::optional<double> compizBorderTop(const std::vector<int32_t>& decoration, uint32_t frameTop);
};
