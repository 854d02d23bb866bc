#pragma once

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

// An indexed triangle list. Front faces wind counter-clockwise seen from
// outside; normals are per vertex. uvs is either empty or one per vertex.
struct Mesh
{
    std::vector<QVector3D> positions;
    std::vector<QVector3D> normals;
    std::vector<QVector2D> uvs;
    std::vector<quint32> indices;

    int vertexCount() const { return int(positions.size()); }
    int triangleCount() const { return int(indices.size() / 3); }

    // Appends `other`, re-basing its indices.
    void append(const Mesh& other);
};

using MeshPtr = std::shared_ptr<const Mesh>;
