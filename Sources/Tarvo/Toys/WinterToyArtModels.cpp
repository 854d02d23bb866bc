/*
 * Builds the scenes that the fir and snowball pictures are rendered from. Small helpers each add
 * one mesh to a parent and return its node for the caller to place or tilt; the larger builders
 * combine them. The fir's tiers and the ball are surfaces of revolution whose radius and height
 * are rippled by sines of the angle. The snowman's parts are placed by hand around a ball of
 * radius about 1 at the origin, so they depend on the shape snowballSurface() gives.
 */
#include "Tarvo/Toys/WinterToyArt.h"

#include "platform/render3d/MeshFactory.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

MeshPtr unitSphere()
{
    // One mesh serves all spheres, as their sizes come from the node's scale.
    static const MeshPtr mesh = std::make_shared<Mesh>(MeshFactory::sphere(20));
    return mesh;
}

// One tier of the fir: base height C, radius A, height E, phase B.
struct Tier
{
    float base;
    float radius;
    float height;
    // Shifts the ripples, so the lobes of stacked tiers do not line up.
    float phase;
    quint32 colour;
};

// The tiers overlap to leave no gap: the lowest reaches 11 + 34 = 45, while the next begins at 27.
constexpr Tier kTiers[] = {
    {11, 24.8f, 34, 0.0f, 0x245E57},
    {27, 19.1f, 31, 2.7f, 0x2E7262},
    {43, 13.2f, 29, 5.4f, 0x418578},
};

// Profiles (r as a fraction of the radius, h of the height), ring 0 first.
constexpr float kTierR[] = {0.025f, 0.7f, 0.94f, 1.0f, 0.93f, 0.78f, 0.55f, 0.28f, 0.11f, 0.04f, 0.007f};
// Each profile has 11 entries, one per ring, and makeTree() passes 11 as a plain number; change
// them together.
constexpr float kTierH[] = {0.11f, 0.015f, 0.01f, 0.06f, 0.15f, 0.29f, 0.49f, 0.72f, 0.88f, 0.97f, 1.0f};
// The snow's profile first runs down and outward, from 0.48 to the lip near 0.37, then climbs over
// the tier to 1.027, just above the tier's own tip at 1.0.
constexpr float kCapR[] = {0.24f, 0.57f, 0.73f, 0.79f, 0.74f, 0.58f, 0.39f, 0.21f, 0.09f, 0.036f, 0.007f};
constexpr float kCapH[] = {0.48f, 0.41f, 0.37f, 0.40f, 0.49f, 0.60f, 0.74f, 0.86f, 0.95f, 1.01f, 1.027f};

void tilt(SceneNode* node, float z)
{
    node->setEulerAngles({0, 0, z});
}

} // namespace

SceneNode* WinterToyArt::revolve(SceneNode& parent, MaterialPtr material, int rings,
                                 const std::function<QVector3D(int, float)>& point)
{
    return parent.addChild(std::make_shared<Mesh>(MeshFactory::lathe(std::max(1, rings), 64, point)),
                           std::move(material));
}

SceneNode* WinterToyArt::snowballSurface(SceneNode& parent, MaterialPtr material)
{
    return revolve(parent, std::move(material), 27, [](int i, float theta) {
        // The offsets keep the end rings just off the poles: ring 0 lies 0.01 / 26.02 of a half
        // turn above the bottom, ring 26 as far below the top. The 26.02 belongs to the 27 rings.
        const float phi = (float(i) + 0.01f) * kPi / 26.02f - kPi / 2;
        // The angle is multiplied by whole numbers, so the bumps meet without a seam after a full
        // turn.
        const float e = 0.994f + 0.009f * std::sin(7 * theta + 6 * phi) + 0.008f * std::cos(11 * theta - 8 * phi);
        return e * QVector3D(std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi));
    });
}

SceneNode* WinterToyArt::rod(SceneNode& parent, QVector3D from, QVector3D to, float fromRadius, float toRadius,
                             MaterialPtr material)
{
    const QVector3D axis = to - from;
    SceneNode* node = parent.addChild(
        std::make_shared<Mesh>(MeshFactory::cone(fromRadius, toRadius, axis.length(), 12)), std::move(material));
    // The cone is centred on its own middle and stands along y, so it is moved to the midpoint and
    // turned from y onto the axis. A rod without length has no direction and stays unturned.
    node->setPosition((from + to) / 2);
    if (axis.lengthSquared() > 0)
        node->setOrientation(QQuaternion::rotationTo({0, 1, 0}, axis.normalized()));
    return node;
}

SceneNode* WinterToyArt::sphere(SceneNode& parent, QVector3D position, QVector3D scale, MaterialPtr material)
{
    SceneNode* node = parent.addChild(unitSphere(), std::move(material));
    node->setPosition(position);
    node->setScale(scale);
    return node;
}

SceneNode* WinterToyArt::box(SceneNode& parent, QVector3D size, float chamfer, QVector3D position,
                             MaterialPtr material)
{
    SceneNode* node = parent.addChild(
        std::make_shared<Mesh>(MeshFactory::box(size.x(), size.y(), size.z(), chamfer)), std::move(material));
    node->setPosition(position);
    return node;
}

void WinterToyArt::makeTree(SceneNode& root)
{
    // Without a shadow texture the tree is still built, just without its shadow. The quarter turn
    // about x lays the plane flat.
    if (MaterialPtr shadow = shadowMaterial()) {
        SceneNode* plane = root.addChild(std::make_shared<Mesh>(MeshFactory::plane(53, 32)), shadow);
        plane->setPosition({0, 0.8f, 0});
        plane->setEulerAngles({-kPi / 2, 0, 0});
    }
    // The trunk ends at 15, inside the lowest tier that starts at 11, so its top stays hidden.
    rod(root, {0, 1, 0}, {0, 15, 0}, 4, 3.45f, bark());
    for (const Tier& tier : kTiers) {
        const Tier t = tier;
        revolve(root, paint(t.colour, 8), 11, [t](int i, float theta) {
            const float r = kTierR[i];
            const float h = kTierH[i];
            const float wave = 0.053f * std::cos(7 * theta + t.phase) + 0.025f * std::cos(11 * theta - t.phase);
            // The ripple fades towards the tip: its factor is 1.14 at the rim, where h is 0.06,
            // and 0.2 at the top.
            const float radius = r * t.radius * (1 + (1.2f - h) * wave);
            return QVector3D(radius * std::cos(theta), t.base + h * t.height + 2.4f * r * std::sin(5 * theta + t.phase),
                             0.96f * radius * std::sin(theta));
        });
        revolve(root, frost(), 11, [t](int i, float theta) {
            const float r = kCapR[i];
            const float h = kCapH[i];
            // The cube narrows the peaks into five separate drips: a half-way value of 0.5 shrinks
            // to 0.125.
            const float drip = std::pow((std::sin(5 * theta + t.phase + 0.7f) + 1) / 2, 3.0f);
            // Uses the tier's own wave terms and phase, so the snow follows the branches under it.
            const float radius = r * t.radius *
                (1 + 0.053f * std::cos(7 * theta + t.phase) + 0.025f * std::cos(11 * theta - t.phase) + 0.09f * drip);
            // A full drip hangs 8 * 0.79 = 6.3 units at the widest ring and almost nothing at the
            // tip.
            return QVector3D(radius * std::cos(theta),
                             t.base + h * t.height - 8 * r * drip + 1.25f * r * std::cos(3 * theta),
                             0.96f * radius * std::sin(theta));
        });
    }
}

void WinterToyArt::decorateBall(SceneNode& root, bool head, bool blue)
{
    // The body gets arms and buttons only; blue has no effect on it.
    if (!head) {
        for (float s : {-1.0f, 1.0f}) {
            rod(root, {0.83f * s, 0.18f, 0.38f}, {1.14f * s, 0.47f, 0.44f}, 0.078f, 0.058f, bark());
            // The side also enters the height, so the twigs are not mirror images: the right one
            // ends at 0.63, the left at 0.51.
            rod(root, {1.14f * s, 0.47f, 0.44f}, {1.43f * s, 0.57f + 0.06f * s, 0.47f}, 0.059f, 0.025f, bark());
            rod(root, {1.14f * s, 0.47f, 0.44f}, {1.15f * s, 0.74f, 0.46f}, 0.053f, 0.022f, bark());
        }
        // The centres lie about 0.99 from the origin, on the ball's surface, so the mask hides the
        // inner half of each button.
        for (QVector3D at : {QVector3D(0.08f, -0.48f, 0.8643f), QVector3D(0.08f, -0.08f, 0.9838f),
                             QVector3D(0.08f, 0.3f, 0.9409f)})
            sphere(root, at, {0.11f, 0.1f, 0.085f}, coal());
        return;
    }

    const MaterialPtr dark = paint(blue ? 0x267776 : 0xAC344E, 8);
    const MaterialPtr light = paint(blue ? 0x51ACAA : 0xDF6974, 8);
    const MaterialPtr carrot = paint(0xEE8843, 20);
    const auto ring = std::make_shared<Mesh>(MeshFactory::torus(0.68f, 0.103f, 48, 12));

    tilt(sphere(root, {-0.1f, 0.91f, 0}, {0.69f, 0.55f, 0.65f}, dark), 0.19f);
    SceneNode* brim = root.addChild(ring, light);
    brim->setPosition({-0.075f, 0.685f, 0.04f});
    tilt(brim, 0.16f);
    for (int k = 0; k < 24; ++k) {
        const float a = 2 * kPi * float(k) / 24;
        // The ribs must follow the tilted brim by hand: 0.106 is close to 0.697 * sin(0.16) =
        // 0.111.
        tilt(sphere(root, {0.697f * std::cos(a) - 0.075f, 0.685f + 0.106f * std::cos(a), 0.04f + 0.697f * std::sin(a)},
                    {0.049f, 0.091f, 0.049f}, dark),
             0.16f);
    }
    sphere(root, {-0.22f, 1.47f, 0.02f}, {0.22f, 0.23f, 0.22f}, frost());
    sphere(root, {-0.315f, 0.28f, 0.91f}, {0.109f, 0.128f, 0.081f}, coal());
    // Both glints are offset from their eyes by the same -0.037 and 0.042, not mirrored, as if lit
    // from one side.
    sphere(root, {-0.352f, 0.322f, 0.975f}, {0.031f, 0.034f, 0.018f}, frost());
    sphere(root, {0.305f, 0.28f, 0.91f}, {0.109f, 0.128f, 0.081f}, coal());
    sphere(root, {0.268f, 0.322f, 0.975f}, {0.031f, 0.034f, 0.018f}, frost());
    // The nose starts just under the surface, at 0.955, so no gap shows at its base.
    rod(root, {0.035f, 0, 0.955f}, {0.71f, -0.1f, 1.22f}, 0.16f, 0.023f, carrot);
    for (QVector3D at : {QVector3D(-0.29f, -0.22f, 0.9244f), QVector3D(-0.16f, -0.33f, 0.9233f),
                         QVector3D(0, -0.36f, 0.9260f), QVector3D(0.16f, -0.31f, 0.9302f)})
        sphere(root, at, {0.047f, 0.046f, 0.038f}, coal());
    SceneNode* scarf = root.addChild(std::make_shared<Mesh>(MeshFactory::torus(0.68f, 0.16f, 48, 12)), dark);
    scarf->setPosition({0, -0.74f, 0.02f});
    tilt(scarf, 0.115f);
    tilt(sphere(root, {0.42f, -0.75f, 0.6f}, {0.205f, 0.18f, 0.147f}, light), -0.3f);
    tilt(box(root, {0.25f, 0.57f, 0.15f}, 0.065f, {0.55f, -1.02f, 0.63f}, dark), 0.37f);
    // The stripe sits 0.02 further forward than the scarf's end and is slightly deeper, so its
    // front is not buried in it.
    tilt(box(root, {0.23f, 0.09f, 0.155f}, 0.025f, {0.64f, -1.24f, 0.65f}, light), 0.37f);
}
