#pragma once

#include "core/ScreenOcclusion.h"

#include <QRect>

// What the user can see of each screen: whether a full-screen window holds
// it, or the user's windows cover it whole. Implemented by the occlusion
// watch and handed to the stacking, which takes surfaces nobody can see off
// the screen and thus needs no reach back into the watch.
class X11ScreenCoverage
{
public:
    virtual ~X11ScreenCoverage() = default;
    // What can be seen of `nativeRect` (root pixels): taken by a full-screen
    // window, or covered, when every screen it touches is. A rectangle on no
    // screen is out of sight (both); an empty one, or any before the screens
    // are known, reads as fully visible.
    virtual ScreenVisibility visibilityAt(const QRect& nativeRect) const = 0;
};
