/*
 * Builds ambient and directional lights, converting the sRGB colour to linear before the intensity
 * scales it.
 */
#include "platform/render3d/Light.h"

#include "platform/render3d/Material.h"

Light Light::ambient(int red, int green, int blue, float intensity)
{
    Light light;
    light.type = Type::Ambient;
    light.color = Material::fromSrgb(red, green, blue) * (intensity / 1000.0f);
    return light;
}

Light Light::directionalFrom(const QVector3D& position, int red, int green, int blue, float intensity)
{
    Light light;
    light.type = Type::Directional;
    light.color = Material::fromSrgb(red, green, blue) * (intensity / 1000.0f);
    // Only the direction of position counts, not its distance; a position at the origin leaves a
    // zero vector.
    light.towardsLight = position.normalized();
    return light;
}
