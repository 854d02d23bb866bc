/*
 * Supplies a fixed English phrase for each window-level band, and "" for any other value.
 */
#include "platform/x11/WindowLevel.h"

const char* WindowLevel::bandName(Band band)
{
    switch (band) {
    case Band::Desktop:
        return "desktop";
    case Band::BehindWindows:
        return "behind windows";
    case Band::InFront:
        return "in front";
    }
    return "";
}
