/*
 * Converts colours between sRGB and linear light one channel at a time, after scaling 8-bit values
 * to 0-1.
 */
#include "platform/render3d/Material.h"

#include <cmath>

float Material::srgbToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float Material::linearToSrgb(float v)
{
    // Out-of-range light is clamped to 0-1 here, whereas srgbToLinear does not clamp.
    if (v <= 0.0f)
        return 0.0f;
    if (v >= 1.0f)
        return 1.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

QVector3D Material::fromSrgb(int red, int green, int blue)
{
    return {srgbToLinear(float(red) / 255.0f), srgbToLinear(float(green) / 255.0f),
            srgbToLinear(float(blue) / 255.0f)};
}

QVector3D Material::fromRgbHex(quint32 rgb)
{
    // 0xFF8000 gives 255, 128, 0; the top byte is ignored.
    return fromSrgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}
