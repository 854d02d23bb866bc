/*
 * Builds the sled and the snow plough out of simple solids under a root node that the caller
 * passes in. Both face positive x, with y up and the finer details on the side of positive z. Each
 * starts with its shadow and is then put together from the ground parts upward. Outlines that a
 * box or rod can't give are drawn as side views and extruded along z. Neighbouring parts are sunk
 * a little into each other, so moving one usually means moving those it touches.
 */
#include "Tarvo/Toys/WinterToyArt.h"

#include "platform/render3d/MeshFactory.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// An upright smudge along the ground, facing the viewer.
void groundShadow(SceneNode& root, float width, float height, QVector3D position)
{
    // Without a shadow material the toy just goes without a shadow; nothing else hangs on the
    // plane.
    if (MaterialPtr shadow = WinterToyArt::shadowMaterial()) {
        SceneNode* plane = root.addChild(std::make_shared<Mesh>(MeshFactory::plane(width, height)), shadow);
        plane->setPosition(position);
    }
}

// Takes the mesh shared, so pairs and rows of equal parts reuse one geometry, and returns the node
// so that the caller can still turn or stretch it.
SceneNode* shape(SceneNode& parent, const MeshPtr& mesh, MaterialPtr material, QVector3D position)
{
    SceneNode* node = parent.addChild(mesh, std::move(material));
    node->setPosition(position);
    return node;
}

} // namespace

std::vector<float> WinterToyArt::cleatPositions()
{
    // Counted, not stepped: adding 2.1 eleven times in floats falls short
    // of the last position.
    std::vector<float> xs;
    // Each position is rounded only once: k = 0 gives -18 and k = 10 gives 21 - 18 = 3, eleven
    // positions in all.
    for (int k = 0; k <= 10; ++k)
        xs.push_back(std::fma(2.1f, float(k), -18.0f));
    return xs;
}

void WinterToyArt::makeSled(SceneNode& root)
{
    const MaterialPtr metal = paint(0x344E66, 38);
    const MaterialPtr wood = paint(0xA15E42, 8);
    const MaterialPtr lightWood = paint(0xDE9B67, 8);
    const MaterialPtr gold = paint(0xF9D79C, 28);
    const MaterialPtr rearPresent = paint(0xBA3B4F, 8);
    const MaterialPtr rearLid = paint(0xDE665F, 8);
    const MaterialPtr frontPresent = paint(0x34776C, 8);
    const MaterialPtr frontLid = paint(0x5B9F8B, 8);

    groundShadow(root, 70, 3, {-2, 2.1f, 0});

    // The sole runs at y = 3 and the upper edge at 5.5, a rail 2.5 thick, until both curve up from
    // x = 26 to the tip at y = 15.3.
    QPainterPath runnerPath;
    runnerPath.moveTo(-36, 3);
    runnerPath.lineTo(26, 3);
    runnerPath.cubicTo(34, 3, 38.5, 9.2, 39, 15.3);
    runnerPath.lineTo(36.2, 15.3);
    runnerPath.cubicTo(35.8, 10, 32.5, 5.5, 26, 5.5);
    runnerPath.lineTo(-36, 5.5);
    runnerPath.closeSubpath();
    const MeshPtr runner = std::make_shared<Mesh>(MeshFactory::extrusion(runnerPath, 2.7f, 0.55f));

    for (float z : {-6.8f, 6.8f}) {
        shape(root, runner, metal, {0, 0, z});
        // The posts start at y = 4.8, inside the rail's 3 to 5.5, and end at 15.8, inside the deck
        // around 15.9, so neither joint shows a gap.
        rod(root, {-28, 4.8f, z}, {-24.5f, 15.8f, z}, 1.45f, 1.45f, metal);
        rod(root, {14, 4.8f, z}, {11, 15.8f, z}, 1.45f, 1.45f, metal);
    }
    box(root, {63.4f, 4.2f, 17.4f}, 1.25f, {-4.8f, 15.9f, 0}, wood);
    box(root, {62.5f, 1.7f, 17.8f}, 0.7f, {-4.8f, 17.1f, 0}, lightWood);
    sphere(root, {-25, 15.8f, 8.75f}, {0.8f, 0.7f, 0.42f}, metal);
    sphere(root, {12, 15.8f, 8.75f}, {0.8f, 0.7f, 0.42f}, metal);
    // The present is 18 high around y = 27, so it stands on the deck at 18. Its lid is larger than
    // the box and the ribbon is higher and deeper than both (13.15 against 12.75 and 12), which
    // keeps their faces from coinciding.
    box(root, {20.5f, 18, 12}, 0.9f, {-16.7f, 27, 0}, rearPresent);
    box(root, {21.5f, 2.75f, 12.75f}, 0.6f, {-16.7f, 34.75f, 0}, rearLid);
    box(root, {2.7f, 18.55f, 13.15f}, 0.35f, {-16.7f, 27, 0}, gold);
    box(root, {20.5f, 10.5f, 11.2f}, 0.9f, {5.7f, 23.25f, 0.75f}, frontPresent);
    box(root, {21.5f, 2.75f, 11.95f}, 0.6f, {5.7f, 27.25f, 0.75f}, frontLid);
    box(root, {2.7f, 11.05f, 12.35f}, 0.35f, {5.7f, 23.25f, 0.75f}, gold);
    const MeshPtr loop = std::make_shared<Mesh>(MeshFactory::torus(1.55f, 0.49f, 48, 12));
    for (float side : {-1.0f, 1.0f}) {
        // The loops sit 2.45 to either side of the ribbon's middle at x = 5.7, and the sign of
        // side mirrors their tilt. The knot covers the place where they meet.
        SceneNode* node = shape(root, loop, gold, {side < 0 ? 3.25f : 8.15f, 30.6f, 1.25f});
        node->setEulerAngles({kPi / 2, 0, 0.45f * side});
        node->setScale({1.4f, 1, 1});
    }
    sphere(root, {5.7f, 29.5f, 1.25f}, {1, 0.74f, 0.8f}, gold);
}

void WinterToyArt::makePlough(SceneNode& root)
{
    const MaterialPtr body = paint(0xD56838, 36);
    const MaterialPtr yellow = paint(0xF3AB50, 30);
    const MaterialPtr tread = paint(0x263D4C, 8);
    const MaterialPtr hub = paint(0x455D6B, 8);
    const MaterialPtr steel = paint(0x7F9AA7, 38);
    const MaterialPtr glass = paint(0x3E697F, 60);
    const MaterialPtr glint = paint(0x8DBACA, 65);
    const MaterialPtr blade = paint(0x8DB7CA, 50);

    groundShadow(root, 52, 2.3f, {-1, 1.15f, 0.5f});

    QPainterPath trackPath;
    // The corner radius is half the height, which makes both ends half circles. Placed at x = -7.7
    // and y = 5.15, the outline spans x from -21.3 to 5.9 and y from 1.35 to 8.95.
    trackPath.addRoundedRect(QRectF(-13.6, -3.8, 27.2, 7.6), 3.8, 3.8);
    const MeshPtr track = std::make_shared<Mesh>(MeshFactory::extrusion(trackPath, 3.4f, 0.62f));
    const MeshPtr cleat = std::make_shared<Mesh>(MeshFactory::box(0.83f, 0.54f, 3.48f, 0.12f));
    const std::vector<float> cleats = cleatPositions();
    for (float z : {-5.45f, 5.45f}) {
        shape(root, track, tread, {-7.7f, 5.15f, z});
        for (float x : {-17.0f, -12.1f, -7.3f, -2.5f, 2.1f}) {
            // Three ever smaller discs make a wheel, each starting slightly inside the one before
            // (2.14 against 2.17, 2.34 against 2.36) so that no slit opens between them.
            rod(root, {x, 5.15f, z + 1.53f}, {x, 5.15f, z + 2.17f}, 2.22f, 2.22f, hub);
            rod(root, {x, 5.15f, z + 2.14f}, {x, 5.15f, z + 2.36f}, 1.25f, 1.25f, steel);
            rod(root, {x, 5.15f, z + 2.34f}, {x, 5.15f, z + 2.52f}, 0.52f, 0.52f, tread);
        }
        for (float x : cleats) {
            // Both rows lie 3.62 from the track's axis at y = 5.15. With half a cleat's height,
            // 0.27, they reach 3.89, just past the outline's 3.8, so they stand out as ridges.
            shape(root, cleat, hub, {x, 1.53f, z});
            shape(root, cleat, hub, {x, 8.77f, z});
        }
    }

    box(root, {32.5f, 5.8f, 13.9f}, 1, {-6.75f, 10, 0}, body);
    box(root, {29.6f, 1.15f, 0.66f}, 0.27f, {-6.7f, 11.38f, 7.1f}, yellow);
    box(root, {13.8f, 5.5f, 12}, 1.3f, {2.2f, 14, 0}, body);
    box(root, {12, 0.7f, 10.8f}, 0.28f, {2.2f, 16.87f, 0}, yellow);
    box(root, {1.1f, 2.1f, 2.6f}, 0.48f, {8.86f, 14.4f, -4.3f}, frost());
    box(root, {1.1f, 2.1f, 2.6f}, 0.48f, {8.86f, 14.4f, 4.3f}, frost());
    box(root, {13.4f, 12, 11.9f}, 1.3f, {-11, 19, 0}, body);
    // The cab's side ends at z = 5.95, so this pane is half sunk into it. Its outer face lies at
    // 5.99 + 0.44 = 6.43, which is the z the glint is centred on.
    box(root, {10.5f, 7.3f, 0.88f}, 0.84f, {-10.9f, 20.2f, 5.99f}, glass);
    box(root, {0.9f, 7.1f, 9.7f}, 0.82f, {-4.26f, 20.25f, 0}, glass);
    box(root, {6.3f, 0.68f, 0.14f}, 0.06f, {-12.5f, 22.9f, 6.43f}, glint);
    box(root, {14.7f, 2, 13.5f}, 0.86f, {-11, 25.5f, 0}, body);
    box(root, {10.8f, 0.95f, 8.8f}, 0.45f, {-11.9f, 26.6f, -1.1f}, frost());
    rod(root, {-7.1f, 26.4f, 2.6f}, {-7.1f, 27.1f, 2.6f}, 1.38f, 1.38f, tread);
    sphere(root, {-7.1f, 27.26f, 2.6f}, {1.18f, 0.98f, 1.18f}, yellow);
    rod(root, {7.5f, 9.7f, -4.6f}, {17, 5.6f, -5.9f}, 1.42f, 1.42f, tread);
    rod(root, {7.5f, 9.7f, 4.6f}, {17, 5.6f, 5.9f}, 1.42f, 1.42f, tread);
    rod(root, {10, 10.7f, 2}, {18, 7.2f, 3.7f}, 0.76f, 0.76f, steel);

    // Everything on the blade hangs under this node and is lifted by 1.45 with it, so the
    // coordinates below are the group's own: the blade's lowest point at 0.9 ends up at 2.35.
    SceneNode* group = root.addChild();
    group->setPosition({0, 1.45f, 0});
    QPainterPath bladePath;
    bladePath.moveTo(22.5, 0.9);
    bladePath.cubicTo(16.6, 3.8, 15.4, 11, 20.4, 15.8);
    bladePath.lineTo(21.9, 15.6);
    bladePath.cubicTo(16.9, 10.8, 18.1, 4.3, 24.3, 1);
    bladePath.closeSubpath();
    shape(*group, std::make_shared<Mesh>(MeshFactory::extrusion(bladePath, 18.2f, 0.33f)), blade, {0, 0, 0});
    rod(*group, {23.3f, 1.1f, -9.2f}, {23.3f, 1.1f, 9.2f}, 0.96f, 0.96f, coal());
    rod(*group, {21, 15.55f, -9.2f}, {21, 15.55f, 9.2f}, 0.69f, 0.69f, glint);
    // The blade is 18.2 deep and ends at z = 9.1, so these two rods run just outside its end. They
    // meet at (19.1, 7.3) to follow its bend.
    rod(*group, {23.05f, 1.65f, 9.28f}, {19.1f, 7.3f, 9.32f}, 0.71f, 0.71f, steel);
    rod(*group, {19.1f, 7.3f, 9.32f}, {20.9f, 15.45f, 9.28f}, 0.71f, 0.71f, steel);
    for (float z : {-5.6f, -2.0f, 2.0f, 5.6f})
        sphere(*group, {23.98f, 1.62f, z}, {0.35f, 0.45f, 0.53f}, steel);
}
