#pragma once

#include <QImage>
#include <QString>

// One kind of particle an emitter gives birth to. Each "range" is a ± spread
// around its value, drawn per particle. Angles in radians, y up: longitude 0
// points right, -pi/2 down. emissionRange is the full width of the cone:
// directions are uniform in longitude ± range/2.
struct EmitterCell
{
    QString name;
    QImage contents;             // its size in points: pixels / contentsScale * scale
    double contentsScale = 1.0;
    double birthRate = 0.0;      // particles per second (times the layer's rate)
    double lifetime = 0.0;
    double lifetimeRange = 0.0;
    double velocity = 0.0;
    double velocityRange = 0.0;
    double emissionLongitude = 0.0;
    double emissionRange = 0.0;
    double xAcceleration = 0.0;
    double yAcceleration = 0.0;
    double scale = 1.0;
    double scaleRange = 0.0;
    double scaleSpeed = 0.0;
    double spin = 0.0;
    double spinRange = 0.0;
    double alphaSpeed = 0.0;
    // Tint multiplied into the image; its alpha is the starting opacity.
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    double alpha = 1.0;
};
