#pragma once

#include <QVector3D>

// An ambient light lights every surface evenly; a directional light shines
// along one direction. `color` is linear RGB already multiplied by the
// intensity (1000 is the neutral intensity).
struct Light
{
    enum class Type { Ambient, Directional };

    Type type = Type::Ambient;
    QVector3D color;
    // Unit vector from a surface towards the light (directional only).
    QVector3D towardsLight;

    static Light ambient(int red, int green, int blue, float intensity);
    // A light at `position` aimed at the origin: it shines from there.
    static Light directionalFrom(const QVector3D& position, int red, int green, int blue, float intensity);
};
