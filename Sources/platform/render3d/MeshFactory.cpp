/*
 * Generates vertices and triangle indices for solids, mostly by walking a grid of rows and joining
 * neighbouring rows with two triangles per cell. Sphere, cone and torus repeat the first column at
 * the seam, so the next column is a plain offset; lathe shares its seam vertices instead, because
 * it sums face normals across them. Extrusion takes its polygon from outlinePolygon, builds the
 * sides edge by edge and fills the caps through triangulate. Both the edge normals and the ear
 * test depend on that polygon being counter-clockwise.
 */
#include "platform/render3d/MeshFactory.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void addQuad(Mesh& mesh, quint32 a, quint32 b, quint32 c, quint32 d)
{
    // a-b-c-d counter-clockwise seen from the front.
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// Keeps positions and normals the same length and returns the new vertex's index. It adds no uv,
// so a shape with uvs has to fill them itself.
quint32 addVertex(Mesh& mesh, const QVector3D& p, const QVector3D& n)
{
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    return quint32(mesh.positions.size() - 1);
}

// Shoelace formula: positive for counter-clockwise with y up, negative for clockwise, 0 for fewer
// than three points. The modulo closes the polygon from its last point to its first.
double signedArea(const std::vector<QPointF>& poly)
{
    double area = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const QPointF& a = poly[i];
        const QPointF& b = poly[(i + 1) % poly.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area * 0.5;
}

} // namespace

// Rows run from the south pole (phi = -pi/2) to the north pole. With 8 segments there are 4 bands,
// so 5 rows of 9 vertices and 48 triangles.
Mesh MeshFactory::sphere(int segments)
{
    Mesh mesh;
    // Fewer than 3 segments or 2 bands would enclose no volume, so small, zero or negative
    // arguments are raised.
    const int around = std::max(3, segments);
    const int bands = std::max(2, segments / 2);
    for (int i = 0; i <= bands; ++i) {
        const float phi = -kPi / 2 + kPi * float(i) / float(bands);
        for (int j = 0; j <= around; ++j) {
            const float theta = 2 * kPi * float(j) / float(around);
            const QVector3D p(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));
            // On a unit sphere around the origin the position is also the outward normal.
            addVertex(mesh, p, p);
        }
    }
    // Latitude rises with i and theta turns from +x towards +z, which is
    // the lathe's winding: (a, b, c), (c, b, d).
    const int row = around + 1;
    for (int i = 0; i < bands; ++i) {
        for (int j = 0; j < around; ++j) {
            const auto a = quint32(i * row + j);
            const auto b = a + quint32(row);
            const auto c = a + 1;
            const auto d = b + 1;
            // In the first band a and c both lie on the south pole, so this triangle would have no
            // area.
            if (i != 0)
                mesh.indices.insert(mesh.indices.end(), {a, b, c});
            // Likewise b and d meet at the north pole in the last band.
            if (i != bands - 1)
                mesh.indices.insert(mesh.indices.end(), {c, b, d});
        }
    }
    return mesh;
}

// The side and the caps use separate vertices, since the rim needs one normal for the side and
// another for the cap to look sharp.
Mesh MeshFactory::cone(float bottomRadius, float topRadius, float height, int radialSegments)
{
    Mesh mesh;
    const int n = std::max(3, radialSegments);
    const float y0 = -height / 2;
    const float y1 = height / 2;
    // The y part of the side normal before normalising: radii 2 and 1 over height 1 give slope 1,
    // a normal tilted 45 degrees upwards. A height of 0 must not reach the division.
    const float slope = height > 0 ? (bottomRadius - topRadius) / height : 0.0f;
    for (int j = 0; j <= n; ++j) {
        const float theta = 2 * kPi * float(j) / float(n);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        const QVector3D normal = QVector3D(c, slope, s).normalized();
        addVertex(mesh, {bottomRadius * c, y0, bottomRadius * s}, normal);
        addVertex(mesh, {topRadius * c, y1, topRadius * s}, normal);
    }
    for (int j = 0; j < n; ++j) {
        // Vertices alternate bottom, top, so column j starts at 2j: a and a + 1 are this column, a
        // + 2 and a + 3 the next.
        const auto a = quint32(2 * j);
        mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    auto cap = [&](float y, float r, bool top) {
        if (r <= 0)
            return;
        const QVector3D normal(0, top ? 1.0f : -1.0f, 0);
        // The centre is added before first is read, so first is the index of the first rim vertex.
        const quint32 centre = addVertex(mesh, {0, y, 0}, normal);
        const auto first = quint32(mesh.positions.size());
        for (int j = 0; j <= n; ++j) {
            const float theta = 2 * kPi * float(j) / float(n);
            addVertex(mesh, {r * std::cos(theta), y, r * std::sin(theta)}, normal);
        }
        for (int j = 0; j < n; ++j) {
            const quint32 a = first + quint32(j);
            // Seen from above, theta runs clockwise (x towards z).
            if (top)
                mesh.indices.insert(mesh.indices.end(), {centre, a + 1, a});
            else
                mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
        }
    };
    cap(y0, bottomRadius, false);
    cap(y1, topRadius, true);
    return mesh;
}

// Sweeps a circle of pipeRadius around the y axis at distance ringRadius. Both directions repeat
// their first vertices at the end, giving (nr + 1) * (np + 1) vertices and no wrapping in the
// indices.
Mesh MeshFactory::torus(float ringRadius, float pipeRadius, int ringSegments, int pipeSegments)
{
    Mesh mesh;
    const int nr = std::max(3, ringSegments);
    const int np = std::max(3, pipeSegments);
    for (int i = 0; i <= nr; ++i) {
        const float theta = 2 * kPi * float(i) / float(nr);
        const QVector3D radial(std::cos(theta), 0, std::sin(theta));
        for (int j = 0; j <= np; ++j) {
            const float phi = 2 * kPi * float(j) / float(np);
            // The pipe's circle lies in the plane of radial and y: phi = 0 points away from the
            // axis, phi = pi/2 straight up. Both parts are perpendicular, so the sum is already of
            // unit length.
            const QVector3D normal = radial * std::cos(phi) + QVector3D(0, std::sin(phi), 0);
            addVertex(mesh, radial * ringRadius + normal * pipeRadius, normal);
        }
    }
    const int row = np + 1;
    for (int i = 0; i < nr; ++i) {
        for (int j = 0; j < np; ++j) {
            const auto a = quint32(i * row + j);
            const auto b = a + 1;                // up the pipe
            const auto c = a + quint32(row);     // along the ring
            const auto d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, c, b, d});
        }
    }
    return mesh;
}

// Lays a grid on each face of the sharp box, then pulls every grid point onto the rounded surface,
// which lies at distance ch from an inner box. Points on an edge shared by two faces get the same
// position and normal from both, so rounded edges shade without a seam.
Mesh MeshFactory::box(float width, float height, float length, float chamfer)
{
    Mesh mesh;
    const QVector3D half(width / 2, height / 2, length / 2);
    // Beyond the smallest half side the inner box would have a negative size and the clamps to it
    // below would have reversed bounds.
    const float ch = std::clamp(chamfer, 0.0f, std::min({half.x(), half.y(), half.z()}));
    const QVector3D inner = half - QVector3D(ch, ch, ch);
    constexpr int bandSteps = 4;

    // Grid coordinates along one axis of a face: the rounded band at each
    // end, the flat middle between them.
    auto axisSteps = [&](float h, float in) {
        std::vector<float> v;
        for (int k = 0; k <= bandSteps; ++k)
            v.push_back(-h + (h - in) * float(k) / float(bandSteps));
        for (int k = bandSteps; k >= 0; --k)
            v.push_back(h - (h - in) * float(k) / float(bandSteps));
        // Removes zero-width strips. With h = 1 and in = 0.6 all ten values from -1 to 1 stay;
        // without a chamfer they collapse to -h and h, and with in = 0 the two middle zeros merge.
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    };

    // Each face: the axis it faces along (0 x, 1 y, 2 z), its sign, and two
    // in-plane axes (u, v) with u x v pointing outwards.
    struct Face { int axis; float sign; int u; int v; };
    const Face faces[] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    for (const Face& f : faces) {
        const std::vector<float> us = axisSteps(half[f.u], inner[f.u]);
        const std::vector<float> vs = axisSteps(half[f.v], inner[f.v]);
        const auto base = quint32(mesh.positions.size());
        for (float vv : vs) {
            for (float uu : us) {
                QVector3D q;
                q[f.axis] = f.sign * half[f.axis];
                q[f.u] = uu;
                q[f.v] = vv;
                // The nearest point of the inner box. For half sides of 1 and ch = 0.4, q = (1, 1,
                // 0) gives core (0.6, 0.6, 0), a diagonal normal and a vertex near (0.88, 0.88,
                // 0).
                QVector3D core(std::clamp(q.x(), -inner.x(), inner.x()), std::clamp(q.y(), -inner.y(), inner.y()),
                               std::clamp(q.z(), -inner.z(), inner.z()));
                QVector3D dir = q - core;
                QVector3D normal;
                // Without a chamfer q lies on the inner box itself and there is no direction to
                // normalise, so the face's own normal is used.
                if (dir.lengthSquared() < 1e-12f) {
                    normal[f.axis] = f.sign;
                } else {
                    normal = dir.normalized();
                }
                addVertex(mesh, ch > 0 ? core + normal * ch : q, normal);
            }
        }
        const auto nu = quint32(us.size());
        for (quint32 j = 0; j + 1 < quint32(vs.size()); ++j) {
            for (quint32 i = 0; i + 1 < nu; ++i) {
                // us varies fastest, so a + 1 is one step along u and a + nu one step along v; as
                // u x v points outwards, the quad is counter-clockwise.
                const quint32 a = base + j * nu + i;
                addQuad(mesh, a, a + 1, a + 1 + nu, a + nu);
            }
        }
    }
    return mesh;
}

Mesh MeshFactory::plane(float width, float height)
{
    Mesh mesh;
    const QVector3D n(0, 0, 1);
    const float x = width / 2;
    const float y = height / 2;
    addVertex(mesh, {-x, -y, 0}, n);
    addVertex(mesh, {x, -y, 0}, n);
    addVertex(mesh, {x, y, 0}, n);
    addVertex(mesh, {-x, y, 0}, n);
    // Same order as the vertices: bottom left, bottom right, top right, top left. v grows
    // downwards, as image rows do.
    mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    addQuad(mesh, 0, 1, 2, 3);
    return mesh;
}

// Calls point once per vertex, ring by ring. A single ring yields vertices but no triangles, and
// its normals stay zero.
Mesh MeshFactory::lathe(int rings, int segments, const std::function<QVector3D(int, float)>& point)
{
    Mesh mesh;
    const int n = std::max(1, rings);
    const int s = std::max(3, segments);
    mesh.positions.reserve(size_t(n * s));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < s; ++j)
            mesh.positions.push_back(point(i, 2 * kPi * float(j) / float(s)));
    // The sums below need a zero start and one slot per vertex.
    mesh.normals.assign(mesh.positions.size(), QVector3D());
    const auto& v = mesh.positions;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < s; ++j) {
            const auto a = quint32(s * i + j);
            const auto b = a + quint32(s);
            // Wraps to the ring's first vertex: with s = 4, i = 0 and j = 3 the cell is a = 3, b =
            // 7, c = 0, d = 4.
            const auto c = quint32(s * i + (j + 1) % s);
            const auto d = c + quint32(s);
            mesh.indices.insert(mesh.indices.end(), {a, b, c, c, b, d});
            // The cross product's length is twice the triangle's area, so larger faces pull the
            // shared normal further their way. Its operand order follows the winding, which makes
            // it point outwards.
            const QVector3D n1 = QVector3D::crossProduct(v[b] - v[a], v[c] - v[a]);
            mesh.normals[a] += n1;
            mesh.normals[b] += n1;
            mesh.normals[c] += n1;
            const QVector3D n2 = QVector3D::crossProduct(v[b] - v[c], v[d] - v[c]);
            mesh.normals[c] += n2;
            mesh.normals[b] += n2;
            mesh.normals[d] += n2;
        }
    }
    for (QVector3D& normal : mesh.normals) {
        // A vertex touched only by zero-area triangles keeps its zero normal.
        if (normal.lengthSquared() > 0)
            normal.normalize();
    }
    return mesh;
}

// Reads y as pointing up and does not flip it. An empty path gives an empty polygon, and subpaths
// after the first are ignored.
std::vector<QPointF> MeshFactory::outlinePolygon(const QPainterPath& outline)
{
    // Qt flattens curves to about half a unit; scaling up first makes the
    // steps fine at the sizes pictures use.
    constexpr double fine = 32.0;
    const QList<QPolygonF> polys = outline.toSubpathPolygons(QTransform::fromScale(fine, fine));
    std::vector<QPointF> poly;
    if (polys.isEmpty())
        return poly;
    for (const QPointF& p : polys.first()) {
        const QPointF q = p / fine;
        // Compares with the last point kept, not the last one read, so a run of tiny steps cannot
        // add up to a lost stretch. Repeated points would give edges of no length and thus no
        // normal.
        if (!poly.empty() && std::hypot(q.x() - poly.back().x(), q.y() - poly.back().y()) < 1e-4)
            continue;
        poly.push_back(q);
    }
    // A closed subpath ends on its starting point; that repeat goes too, because users of the
    // polygon close it by modulo.
    while (poly.size() > 1 && std::hypot(poly.front().x() - poly.back().x(), poly.front().y() - poly.back().y()) < 1e-4)
        poly.pop_back();
    if (signedArea(poly) < 0)
        std::reverse(poly.begin(), poly.end());
    return poly;
}

// Ear clipping: repeatedly cuts off a convex corner whose triangle holds no other remaining
// corner. The square 0, 1, 2, 3 gives (3, 0, 1), then the rest (1, 2, 3). Each cut restarts the
// scan, so the cost can grow with the cube of the corner count. Fewer than three points give no
// triangles.
std::vector<quint32> MeshFactory::triangulate(const std::vector<QPointF>& polygon)
{
    std::vector<quint32> out;
    std::vector<quint32> left(polygon.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = quint32(i);
    // Twice the signed area of a, b, c: positive for a left turn, 0 when the three are in line.
    auto cross = [&](quint32 a, quint32 b, quint32 c) {
        const QPointF& p = polygon[a];
        const QPointF& q = polygon[b];
        const QPointF& r = polygon[c];
        return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
    };
    // Strict on all three sides, so a point lying exactly on an edge does not block an ear.
    auto inside = [&](quint32 a, quint32 b, quint32 c, quint32 p) {
        return cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0;
    };
    size_t guard = 0;
    // Each pass removes one corner, by clipping or by dropping, so n - 3 passes suffice and the
    // guard is only a backstop.
    while (left.size() > 3 && guard < polygon.size() * polygon.size() + 8) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            const quint32 a = left[(i + left.size() - 1) % left.size()];
            const quint32 b = left[i];
            const quint32 c = left[(i + 1) % left.size()];
            // A reflex or straight corner cannot be an ear.
            if (cross(a, b, c) <= 0)
                continue;
            bool ear = true;
            for (quint32 p : left) {
                if (p != a && p != b && p != c && inside(a, b, c, p)) {
                    ear = false;
                    break;
                }
            }
            if (!ear)
                continue;
            out.insert(out.end(), {a, b, c});
            // Only the tip b goes; a and c stay as neighbours and their new edge closes the gap.
            left.erase(left.begin() + std::ptrdiff_t(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Only collinear or slightly self-touching rests remain: drop the
            // flattest corner so the loop always ends.
            size_t flattest = 0;
            double best = std::numeric_limits<double>::max();
            for (size_t i = 0; i < left.size(); ++i) {
                const double c = std::abs(cross(left[(i + left.size() - 1) % left.size()], left[i],
                                                left[(i + 1) % left.size()]));
                if (c < best) {
                    best = c;
                    flattest = i;
                }
            }
            left.erase(left.begin() + std::ptrdiff_t(flattest));
        }
    }
    // The last three corners form a triangle unless they are flat or reversed.
    if (left.size() == 3 && cross(left[0], left[1], left[2]) > 0)
        out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

// Builds a strip of quads for each edge, running from the back rim to the front rim, then two flat
// caps. An outline with fewer than three distinct points gives an empty mesh.
Mesh MeshFactory::extrusion(const QPainterPath& outline, float depth, float chamfer)
{
    Mesh mesh;
    const std::vector<QPointF> poly = outlinePolygon(outline);
    const size_t n = poly.size();
    if (n < 3)
        return mesh;
    const float ch = std::clamp(chamfer, 0.0f, depth / 2);

    // Outward normals of the edges (edge i runs from vertex i to i + 1).
    std::vector<QVector2D> edgeNormal(n);
    for (size_t i = 0; i < n; ++i) {
        const QPointF d = poly[(i + 1) % n] - poly[i];
        // Turning the edge direction clockwise points outwards on a counter-clockwise polygon: a
        // bottom edge running along +x gets (0, -1).
        edgeNormal[i] = QVector2D(float(d.y()), float(-d.x())).normalized();
    }
    // The inward direction at each vertex (mitred, limited at sharp spikes).
    std::vector<QVector2D> inward(n);
    for (size_t i = 0; i < n; ++i) {
        const QVector2D a = edgeNormal[(i + n - 1) % n];
        const QVector2D b = edgeNormal[i];
        QVector2D bis = a + b;
        // The normals cancel where the outline doubles back on itself; one edge's normal then
        // stands in for the bisector.
        if (bis.lengthSquared() < 1e-8f)
            bis = b;
        bis.normalize();
        // Dividing by the cosine makes an inset of r move both edges in by r: a square corner
        // moves 1.41 r. The floor of 0.5 limits that to 2 r.
        const float cosHalf = std::max(QVector2D::dotProduct(bis, b), 0.5f);
        inward[i] = -bis / cosHalf;
    }

    // Rings from the back cap's rim, round the back edge, along the side and
    // round the front edge to the front cap's rim.
    constexpr int steps = 3;
    // One step of the profile: how far it moves inwards, its depth, and the weights of the side
    // normal and of z in its normal.
    struct Ring { float inset; float z; float cosA; float sinA; };
    std::vector<Ring> rings;
    const float zs = depth / 2 - ch;
    // Angles run 90, 60, 30, 0 degrees here and back up in the next loop, giving 8 rings. The
    // first has inset ch at z = -depth/2, the last the same inset at +depth/2, where the caps sit.
    for (int k = steps; k >= 0; --k) {
        const float a = (kPi / 2) * float(k) / float(steps);
        rings.push_back({ch * (1 - std::cos(a)), -zs - ch * std::sin(a), std::cos(a), -std::sin(a)});
    }
    for (int k = 0; k <= steps; ++k) {
        const float a = (kPi / 2) * float(k) / float(steps);
        rings.push_back({ch * (1 - std::cos(a)), zs + ch * std::sin(a), std::cos(a), std::sin(a)});
    }

    constexpr float smoothCos = 0.766f; // corners sharper than 40 degrees stay sharp
    for (size_t i = 0; i < n; ++i) {
        const size_t i1 = (i + 1) % n;
        // Averages with the neighbouring edge's normal at gentle corners. A regular 12-gon turns
        // 30 degrees (cosine 0.87) and shades smoothly; an octagon turns 45 (0.71) and keeps its
        // facets.
        auto sideNormal = [&](size_t vertex, bool atStart) {
            const QVector2D own = edgeNormal[i];
            const QVector2D other = atStart ? edgeNormal[(vertex + n - 1) % n] : edgeNormal[vertex];
            if (QVector2D::dotProduct(own, other) >= smoothCos)
                return (own + other).normalized();
            return own;
        };
        const QVector2D n0 = sideNormal(i, true);
        const QVector2D n1 = sideNormal(i1, false);
        // Edges do not share vertices, because a sharp corner needs a different normal on each
        // side. Every ring adds two, so ring k starts at base + 2k.
        const auto base = quint32(mesh.positions.size());
        for (const Ring& r : rings) {
            const QPointF p0 = poly[i] + (inward[i] * r.inset).toPointF();
            const QPointF p1 = poly[i1] + (inward[i1] * r.inset).toPointF();
            addVertex(mesh, {float(p0.x()), float(p0.y()), r.z},
                      QVector3D(n0.x() * r.cosA, n0.y() * r.cosA, r.sinA).normalized());
            addVertex(mesh, {float(p1.x()), float(p1.y()), r.z},
                      QVector3D(n1.x() * r.cosA, n1.y() * r.cosA, r.sinA).normalized());
        }
        for (quint32 k = 0; k + 1 < quint32(rings.size()); ++k) {
            const quint32 a0 = base + 2 * k;     // vertex i, nearer the back
            const quint32 a1 = a0 + 1;           // vertex i + 1
            const quint32 b0 = a0 + 2;           // vertex i, nearer the front
            const quint32 b1 = a0 + 3;
            mesh.indices.insert(mesh.indices.end(), {a0, a1, b1, a0, b1, b0});
        }
    }

    std::vector<QPointF> capPoly(n);
    // The full inset puts the cap's corners on the outermost rings, so cap and rounded edge meet
    // without a gap.
    for (size_t i = 0; i < n; ++i)
        capPoly[i] = poly[i] + (inward[i] * ch).toPointF();
    const std::vector<quint32> tris = triangulate(capPoly);
    // Both caps use the same triangles, but have their own vertices because their normals are
    // opposite.
    for (int side = 0; side < 2; ++side) {
        const bool front = side == 1;
        const float z = front ? depth / 2 : -depth / 2;
        const QVector3D normal(0, 0, front ? 1.0f : -1.0f);
        const auto base = quint32(mesh.positions.size());
        for (const QPointF& p : capPoly)
            addVertex(mesh, {float(p.x()), float(p.y()), z}, normal);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The triangles are counter-clockwise seen from +z; the back cap swaps two corners so
            // that it faces -z.
            if (front)
                mesh.indices.insert(mesh.indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
            else
                mesh.indices.insert(mesh.indices.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
        }
    }
    return mesh;
}
