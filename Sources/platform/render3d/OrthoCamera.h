#pragma once

#include <QVector3D>

// An orthographic camera at `eye` looking at `target` with world up +y.
// `scale` is half the visible height in scene units; the visible width
// follows the picture's aspect. Only depths between zNear and zFar show.
struct OrthoCamera
{
    QVector3D eye;
    QVector3D target;
    float scale = 1.0f;
    float zNear = 0.1f;
    float zFar = 600.0f;

    // The camera's unit axes: right, up and forward (from eye to target).
    // A view straight up or down takes +z as its up.
    void basis(QVector3D& right, QVector3D& up, QVector3D& forward) const;
};
