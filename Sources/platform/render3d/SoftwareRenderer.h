#pragma once

#include "platform/render3d/Light.h"
#include "platform/render3d/OrthoCamera.h"

#include <QImage>
#include <QSize>

#include <vector>

class SceneNode;

// Renders a scene tree into a premultiplied ARGB32 picture on a transparent
// background: orthographic projection, back faces culled, a depth buffer,
// per-pixel lighting in linear light, and `supersample` x `supersample`
// samples per pixel averaged in premultiplied linear colour. The same
// scene gives the same bytes every time.
class SoftwareRenderer
{
public:
    static QImage render(const SceneNode& root, const OrthoCamera& camera, const std::vector<Light>& lights,
                         QSize pixelSize, int supersample = 2);
};
