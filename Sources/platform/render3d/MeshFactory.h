#pragma once

#include "platform/render3d/Mesh.h"

#include <QPainterPath>

#include <functional>

// The primitive shapes pictures are built from, centred on the origin.
// Every mesh winds counter-clockwise seen from outside, with outward normals.
class MeshFactory
{
public:
    // A sphere of radius 1: `segments` around the y axis, segments / 2 bands.
    static Mesh sphere(int segments);
    // A capped, possibly tapered cylinder along y, from -height/2 (bottom)
    // to +height/2 (top). A radius of 0 leaves that cap out.
    static Mesh cone(float bottomRadius, float topRadius, float height, int radialSegments);
    // A ring in the x-z plane around the y axis.
    static Mesh torus(float ringRadius, float pipeRadius, int ringSegments, int pipeSegments);
    // A box of width (x), height (y) and length (z) whose edges and corners
    // are rounded with `chamfer` (clamped to half the smallest side).
    static Mesh box(float width, float height, float length, float chamfer);
    // A rectangle in the x-y plane facing +z, uv (0, 0) at its top left.
    static Mesh plane(float width, float height);
    // A surface of revolution: `rings` rings of `segments` vertices, vertex
    // (ring i, segment j) at point(i, 2 pi j / segments). Neighbouring rings
    // are joined (a, b, c), (c, b, d) with a = (i, j), b = (i + 1, j),
    // c = (i, j + 1), d = (i + 1, j + 1); the seam closes and the end rings
    // stay open. Normals are the sums of the unnormalised face normals
    // around each vertex, normalised (zero where no face touches).
    static Mesh lathe(int rings, int segments, const std::function<QVector3D(int, float)>& point);
    // The closed outline (first subpath, even-odd) extruded along z from
    // -depth/2 to +depth/2, with its front and back edges rounded by
    // `chamfer` (clamped to depth / 2).
    static Mesh extrusion(const QPainterPath& outline, float depth, float chamfer);

    // The outline as a polygon (counter-clockwise, no repeated points),
    // flattened finely enough for pictures at a few pixels per unit.
    static std::vector<QPointF> outlinePolygon(const QPainterPath& outline);
    // Triangles (index triples into `polygon`) covering a simple
    // counter-clockwise polygon.
    static std::vector<quint32> triangulate(const std::vector<QPointF>& polygon);
};
