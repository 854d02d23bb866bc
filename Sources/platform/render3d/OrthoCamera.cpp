/*
 * Derives perpendicular view axes from the eye and target positions.
 */
#include "platform/render3d/OrthoCamera.h"

void OrthoCamera::basis(QVector3D& right, QVector3D& up, QVector3D& forward) const
{
    forward = (target - eye).normalized();
    QVector3D worldUp(0.0f, 1.0f, 0.0f);
    // A vertical view is parallel to +y and leaves no right axis; the z substitute keeps right at
    // +x.
    if (QVector3D::crossProduct(forward, worldUp).lengthSquared() < 1e-12f)
        worldUp = QVector3D(0.0f, 0.0f, forward.y() > 0.0f ? 1.0f : -1.0f);
    right = QVector3D::crossProduct(forward, worldUp).normalized();
    up = QVector3D::crossProduct(right, forward).normalized();
}
