/*
 * Merges one mesh into another by concatenating the vertex lists and shifting the added indices.
 */
#include "platform/render3d/Mesh.h"

void Mesh::append(const Mesh& other)
{
    const auto base = quint32(positions.size());
    // Must be tested before positions grows. An empty mesh passes as 0 == 0, so it takes over the
    // uvs of other.
    const bool keepUvs = (uvs.size() == positions.size()) && (other.uvs.size() == other.positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    if (keepUvs)
        uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    else
        uvs.clear();
    indices.reserve(indices.size() + other.indices.size());
    for (quint32 i : other.indices)
        indices.push_back(base + i);
}
