/*
 * Builds a tree of nodes that own their children and computes each node's placement relative to
 * its parent.
 */
#include "platform/render3d/SceneNode.h"

#include <cmath>

SceneNode* SceneNode::addChild()
{
    // Each child is allocated separately, so returned pointers stay valid when the vector grows.
    m_children.push_back(std::make_unique<SceneNode>());
    return m_children.back().get();
}

SceneNode* SceneNode::addChild(MeshPtr mesh, MaterialPtr material)
{
    SceneNode* child = addChild();
    child->setMesh(std::move(mesh));
    child->setMaterial(std::move(material));
    return child;
}

void SceneNode::setEulerAngles(const QVector3D& radians)
{
    // Replaces the whole orientation; the angles themselves are not kept.
    m_orientation = eulerRotation(radians);
}

QQuaternion SceneNode::eulerRotation(const QVector3D& radians)
{
    // Built from axis rotations in radians by hand: QQuaternion's own Euler
    // helper takes degrees and composes the axes in another order.
    auto about = [](const QVector3D& axis, float angle) {
        const float half = angle * 0.5f;
        return QQuaternion(std::cos(half), axis * std::sin(half));
    };
    const QQuaternion rx = about({1.0f, 0.0f, 0.0f}, radians.x());
    const QQuaternion ry = about({0.0f, 1.0f, 0.0f}, radians.y());
    const QQuaternion rz = about({0.0f, 0.0f, 1.0f}, radians.z());
    // The rightmost factor acts first: angles (pi/2, 0, pi/2) turn +y to +z about x, and the z
    // turn then leaves it there.
    return rz * ry * rx;
}

QMatrix4x4 SceneNode::localTransform() const
{
    // Each call multiplies on the right, so a point is scaled, then rotated, then moved. Another
    // order would scale or turn the offset too.
    QMatrix4x4 m;
    m.translate(m_position);
    m.rotate(m_orientation);
    m.scale(m_scale);
    return m;
}
