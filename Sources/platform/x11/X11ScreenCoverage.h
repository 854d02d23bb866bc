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
    // The state of the screen holding the centre of `nativeRect` (root
    // pixels); a rectangle on no screen reads as fully visible.
    virtual ScreenVisibility visibilityAt(const QRect& nativeRect) const = 0;
};
