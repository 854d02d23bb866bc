/*
 * Builds and blends QColor values; darker and lighter are mix towards black and white, so they
 * share its clamping of t.
 */
#pragma once

#include <QColor>

#include <algorithm>

// Colour arithmetic for the recipes, in plain sRGB.
inline QColor rgb(unsigned hex)
{
    // 0x2a2420 gives 42, 36, 32. Bits above the low 24 are ignored and the result is opaque.
    return QColor(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

inline QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

inline QColor alpha(const QColor& c, double a)
{
    QColor r = c;
    r.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return r;
}

// Black here is opaque, so a translucent colour gains alpha too: 0.4 at t 0.5 becomes 0.7.
inline QColor darker(const QColor& c, double t) { return mix(c, QColor(0, 0, 0), t); }
inline QColor lighter(const QColor& c, double t) { return mix(c, QColor(255, 255, 255), t); }
