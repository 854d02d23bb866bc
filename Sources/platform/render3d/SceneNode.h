#pragma once

#include "platform/render3d/Material.h"
#include "platform/render3d/Mesh.h"

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

#include <memory>
#include <vector>

// One node of a scene tree: an optional mesh with its material, placed by
// translation x rotation x scale relative to its parent. Nodes are drawn in
// ascending renderingOrder; within one order opaque materials come before
// blended ones, and otherwise tree order (parents before children) holds.
class SceneNode
{
public:
    SceneNode() = default;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Adds a new child and returns it; the parent owns it.
    SceneNode* addChild();
    SceneNode* addChild(MeshPtr mesh, MaterialPtr material);
    const std::vector<std::unique_ptr<SceneNode>>& children() const { return m_children; }

    MeshPtr mesh() const { return m_mesh; }
    void setMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }
    MaterialPtr material() const { return m_material; }
    void setMaterial(MaterialPtr material) { m_material = std::move(material); }

    QVector3D position() const { return m_position; }
    void setPosition(const QVector3D& position) { m_position = position; }
    QVector3D scale() const { return m_scale; }
    void setScale(const QVector3D& scale) { m_scale = scale; }
    QQuaternion orientation() const { return m_orientation; }
    void setOrientation(const QQuaternion& orientation) { m_orientation = orientation; }
    // Euler angles in radians: R = Rz * Ry * Rx, so a point is turned about
    // x first, then y, then z.
    void setEulerAngles(const QVector3D& radians);

    int renderingOrder() const { return m_renderingOrder; }
    void setRenderingOrder(int order) { m_renderingOrder = order; }

    QMatrix4x4 localTransform() const;

    // The rotation for Euler angles (x, y, z) in radians: Rz * Ry * Rx.
    static QQuaternion eulerRotation(const QVector3D& radians);

private:
    std::vector<std::unique_ptr<SceneNode>> m_children;
    MeshPtr m_mesh;
    MaterialPtr m_material;
    QVector3D m_position;
    QVector3D m_scale{1.0f, 1.0f, 1.0f};
    QQuaternion m_orientation;
    int m_renderingOrder = 0;
};
