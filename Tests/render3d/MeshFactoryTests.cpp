/*
 * Checks the meshes MeshFactory builds against geometry that can be worked out by hand: volumes,
 * winding, normals, vertex counts and areas. Two helpers boil a whole mesh down to one number, and
 * two more supply a convex and a concave outline. A negative volume reveals a mesh turned inside
 * out, while comparing winding with normals reveals shading that disagrees with the faces. The
 * tests share no state.
 */
#include "platform/render3d/MeshFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Signed volume by the divergence theorem: positive only when every face
// winds counter-clockwise seen from outside.
double enclosedVolume(const Mesh& mesh)
{
    double volume = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const QVector3D& a = mesh.positions[mesh.indices[t]];
        const QVector3D& b = mesh.positions[mesh.indices[t + 1]];
        const QVector3D& c = mesh.positions[mesh.indices[t + 2]];
        // Signed volume of the tetrahedron from the origin to this face. Faces turned towards the
        // origin count negative, so for a closed mesh the sum does not depend on where the origin
        // lies.
        volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
    }
    return volume;
}

// Fraction of non-degenerate faces whose winding normal agrees with the
// mean of their vertex normals.
double agreeingFaces(const Mesh& mesh)
{
    int agree = 0;
    int total = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const quint32 i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        const QVector3D face = QVector3D::crossProduct(mesh.positions[i[1]] - mesh.positions[i[0]],
                                                       mesh.positions[i[2]] - mesh.positions[i[0]]);
        // The cross product's length is twice the area, so this drops faces smaller than about
        // 5e-8, whose direction is mostly rounding noise.
        if (face.lengthSquared() < 1e-14f)
            continue;
        ++total;
        const QVector3D n = mesh.normals[i[0]] + mesh.normals[i[1]] + mesh.normals[i[2]];
        if (QVector3D::dotProduct(face, n) > 0)
            ++agree;
    }
    // With no countable face the answer is 0, which fails the callers' thresholds instead of
    // passing by default.
    return total ? double(agree) / total : 0.0;
}

QPainterPath rectangleOutline(double w, double h)
{
    QPainterPath p;
    p.addRect(QRectF(-w / 2, -h / 2, w, h));
    return p;
}

QPainterPath hookOutline()
{
    // A bar with a curled, concave front end.
    QPainterPath p;
    p.moveTo(-36, 3);
    p.lineTo(26, 3);
    p.cubicTo(34, 3, 38.5, 9.2, 39, 15.3);
    p.lineTo(36.2, 15.3);
    p.cubicTo(35.8, 10, 32.5, 5.5, 26, 5.5);
    p.lineTo(-36, 5.5);
    p.closeSubpath();
    return p;
}

} // namespace

TEST(MeshFactory, ClosedShapesWindOutwardsAndEncloseTheirVolume)
{
    struct Case
    {
        const char* name;
        Mesh mesh;
        double volume;
        double tolerance; // relative
    };
    // A volume of -1 marks a shape with no expected figure: only its sign and winding are checked.
    // Round shapes get a looser tolerance because flat facets fall short of the curve.
    const Case cases[] = {
        {"sphere", MeshFactory::sphere(48), 4.0 / 3.0 * kPi, 0.02},
        {"cylinder", MeshFactory::cone(2, 2, 5, 64), kPi * 4 * 5, 0.01},
        {"tapered cone", MeshFactory::cone(4, 3.45f, 14, 64), kPi * 14 / 3 * (16 + 4 * 3.45 + 3.45 * 3.45), 0.01},
        {"pointed cone", MeshFactory::cone(1, 0, 3, 64), kPi / 3 * 3, 0.01},
        {"torus", MeshFactory::torus(0.68f, 0.16f, 96, 32), 2 * kPi * kPi * 0.68 * 0.16 * 0.16, 0.01},
        {"sharp box", MeshFactory::box(2, 3, 4, 0), 24, 1e-5},
        // A rounded box: the full box less the corners' and edges' rims.
        {"rounded box", MeshFactory::box(20.5f, 18, 12, 0.9f),
         20.5 * 18 * 12 - (4 - kPi) * 0.81 * (20.5 + 18 + 12 - 6 * 0.9) - (8 - 4.0 / 3 * kPi) * 0.729, 0.002},
        {"extruded rectangle", MeshFactory::extrusion(rectangleOutline(6, 4), 2, 0), 48, 1e-4},
        {"extruded hook", MeshFactory::extrusion(hookOutline(), 2.7f, 0), -1, 0},
        {"chamfered hook", MeshFactory::extrusion(hookOutline(), 2.7f, 0.55f), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.mesh.triangleCount(), 0);
        EXPECT_EQ(c.mesh.normals.size(), c.mesh.positions.size());
        const double volume = enclosedVolume(c.mesh);
        EXPECT_GT(volume, 0.0);
        if (c.volume > 0) {
            EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance);
        }
        EXPECT_GT(agreeingFaces(c.mesh), 0.995);
    }
}

TEST(MeshFactory, ChamferTrimsTheEdgesOfAnExtrusion)
{
    const double sharp = enclosedVolume(MeshFactory::extrusion(rectangleOutline(6, 4), 2, 0));
    const double rounded = enclosedVolume(MeshFactory::extrusion(rectangleOutline(6, 4), 2, 0.5f));
    // Two rims of perimeter 20 lose (1 - pi/4) r^2 each for a round
    // profile; the three-step profile cuts at most its chords' slivers
    // (3 x r^2/2 (pi/6 - 1/2) per unit of rim) more, the mitred corners a
    // little less.
    const double arcLoss = 2 * 20 * (1 - kPi / 4) * 0.25;
    // With r = 0.5 arcLoss is about 2.146 and chordLoss about 0.354, so the accepted loss runs
    // from 2.046 to 2.5 out of a sharp volume of 48.
    const double chordLoss = 2 * 20 * 3 * 0.125 * (kPi / 6 - 0.5);
    EXPECT_GT(sharp - rounded, arcLoss - 0.1);
    EXPECT_LT(sharp - rounded, arcLoss + chordLoss);
    // A chamfer deeper than half the depth is clamped, never inverted.
    EXPECT_GT(enclosedVolume(MeshFactory::extrusion(rectangleOutline(6, 4), 2, 5)), 0.0);
}

TEST(MeshFactory, LatheCountsAndNormals)
{
    struct Case
    {
        int rings;
        int vertices;
        int triangles;
    };
    // Each ring has 64 vertices and each gap between rings 64 quads of two triangles: 27 rings
    // give 27 x 64 = 1728 and 26 x 128 = 3328. One ring has no gap, hence no triangles.
    const Case cases[] = {{27, 1728, 3328}, {11, 704, 1280}, {1, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rings);
        const Mesh mesh = MeshFactory::lathe(c.rings, 64, [&](int i, float theta) {
            // The half step keeps rings off the poles, where a ring would shrink to a point; a
            // single ring lands on the equator, phi = 0.
            const float phi = float(-kPi / 2 + kPi * (i + 0.5) / c.rings);
            return QVector3D(std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi));
        });
        EXPECT_EQ(mesh.vertexCount(), c.vertices);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        for (const QVector3D& n : mesh.normals) {
            ASSERT_FALSE(std::isnan(n.x()) || std::isnan(n.y()) || std::isnan(n.z()));
            // A lone ring has no faces to define a normal, so it only has to be free of NaN.
            if (c.rings > 1) {
                EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
            }
        }
    }
}

TEST(MeshFactory, LatheNormalsPointOutwardsOnAClimbingProfile)
{
    const Mesh mesh = MeshFactory::lathe(5, 64, [](int i, float theta) {
        // The radius shrinks by 0.3 per unit of height, so the outward normal has a horizontal
        // part of 1 / sqrt(1.09), about 0.958, just above the 0.9 asked below.
        const float r = 2.0f - 0.3f * float(i);
        return QVector3D(r * std::cos(theta), float(i), r * std::sin(theta));
    });
    // Segment 0 sits on +x, segment 16 on +z; their normals face out there.
    EXPECT_GT(mesh.normals[64 * 2].x(), 0.9f);
    // Vertices run ring by ring: ring 2, segment 16 is index 144, a quarter turn of the 64.
    EXPECT_GT(mesh.normals[64 * 2 + 16].z(), 0.9f);
    EXPECT_NEAR(mesh.positions[64 * 2 + 16].x(), 0.0f, 1e-5f);
    EXPECT_GT(agreeingFaces(mesh), 0.999);
}

TEST(MeshFactory, TriangulatesAConcaveOutlineExactly)
{
    const std::vector<QPointF> poly = MeshFactory::outlinePolygon(hookOutline());
    ASSERT_GT(poly.size(), 10u);
    const std::vector<quint32> tris = MeshFactory::triangulate(poly);
    EXPECT_EQ(tris.size(), (poly.size() - 2) * 3);
    double area = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const QPointF a = poly[tris[t]], b = poly[tris[t + 1]], c = poly[tris[t + 2]];
        const double twice = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        EXPECT_GE(twice, 0.0);
        area += twice / 2;
    }
    double outline = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
        // Shoelace formula; the modulo joins the last corner to the first. The result is signed,
        // so it matches the triangles' sum only when the outline runs counter-clockwise.
        outline += (a.x() * b.y() - b.x() * a.y()) / 2;
    }
    EXPECT_NEAR(area, outline, 1e-6);
}
