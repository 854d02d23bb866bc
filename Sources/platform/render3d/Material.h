#pragma once

#include <QImage>
#include <QVector3D>

#include <memory>

// How a surface is coloured. Colours are linear-light RGB; fromSrgb()
// converts the 0-255 sRGB values artwork is written in.
//
// Blinn: diffuse x (sum of ambient light) + per directional light
//        diffuse x light x max(0, N.L) + specular x light x max(0, N.H)^shininess.
// Constant: the diffuse colour (or texture) as it stands, unlit.
struct Material
{
    enum class Lighting { Blinn, Constant };

    Lighting lighting = Lighting::Blinn;
    QVector3D diffuse{1.0f, 1.0f, 1.0f};
    // When set, replaces `diffuse`: sampled bilinearly (clamped) with the
    // mesh's uvs, alpha included. Any format; converted once per render.
    QImage diffuseTexture;
    QVector3D specular{0.0f, 0.0f, 0.0f};
    float shininess = 1.0f;
    bool writesColor = true;
    bool writesDepth = true;

    // A material that is drawn with alpha over what lies behind it: a
    // texture or no depth writes. Those are drawn after the opaque ones.
    bool isBlended() const { return writesColor && (!writesDepth || !diffuseTexture.isNull()); }

    static float srgbToLinear(float v);
    static float linearToSrgb(float v);
    static QVector3D fromSrgb(int red, int green, int blue);
    static QVector3D fromRgbHex(quint32 rgb);
};

using MaterialPtr = std::shared_ptr<const Material>;
