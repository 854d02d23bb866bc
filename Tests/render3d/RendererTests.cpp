#include "platform/render3d/MeshFactory.h"
#include "platform/render3d/SceneNode.h"
#include "platform/render3d/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A camera looking straight down -z at the origin, showing x and y in
// [-1, 1] on a 16 x 16 picture.
OrthoCamera frontCamera()
{
    OrthoCamera camera;
    camera.target = {0, 0, 0};
    camera.eye = {0, 0, 150};
    camera.scale = 1;
    return camera;
}

std::shared_ptr<Material> flat(QVector3D colour)
{
    auto m = std::make_shared<Material>();
    m->lighting = Material::Lighting::Constant;
    m->diffuse = colour;
    return m;
}

SceneNode* addSquare(SceneNode& root, float size, float z, MaterialPtr material)
{
    SceneNode* node = root.addChild(std::make_shared<Mesh>(MeshFactory::plane(size, size)), std::move(material));
    node->setPosition({0, 0, z});
    return node;
}

int toByte(float linear)
{
    return int(std::lround(Material::linearToSrgb(linear) * 255.0f));
}

} // namespace

TEST(SoftwareRenderer, NearerSurfaceWinsWhateverTheDrawOrder)
{
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        SceneNode root;
        auto red = flat({1, 0, 0});
        auto blue = flat({0, 0, 1});
        if (nearFirst) {
            addSquare(root, 1, 1, red);
            addSquare(root, 2, 0, blue);
        } else {
            addSquare(root, 2, 0, blue);
            addSquare(root, 1, 1, red);
        }
        const QImage image = SoftwareRenderer::render(root, frontCamera(), {}, QSize(16, 16));
        EXPECT_EQ(image.pixel(8, 8), qRgba(255, 0, 0, 255));
        EXPECT_EQ(image.pixel(1, 1), qRgba(0, 0, 255, 255));
    }
}

TEST(SoftwareRenderer, CullsFacesTurnedAwayAndClipsAtTheDepthRange)
{
    SceneNode root;
    SceneNode* back = addSquare(root, 2, 0, flat({1, 1, 1}));
    back->setEulerAngles({0, float(M_PI), 0});
    EXPECT_EQ(qAlpha(SoftwareRenderer::render(root, frontCamera(), {}, QSize(8, 8)).pixel(4, 4)), 0);

    SceneNode far;
    addSquare(far, 2, -500, flat({1, 1, 1})); // 650 from the eye, beyond zFar
    EXPECT_EQ(qAlpha(SoftwareRenderer::render(far, frontCamera(), {}, QSize(8, 8)).pixel(4, 4)), 0);
}

TEST(SoftwareRenderer, BlinnLightingMatchesWorkedNumbers)
{
    // Diffuse 0.5 grey, ambient 0.2, one white light of 0.6, specular 0.1
    // with shininess 8, seen straight on.
    struct Case
    {
        const char* name;
        QVector3D lightFrom;
        float expected; // linear
    };
    const float s = std::sqrt(0.5f);
    // Light straight behind the camera: N.L = 1, N.H = 1.
    // Light from 45 degrees above: N.L = 0.7071, H = normalize(0, .7071, 1.7071),
    // N.H = 0.9239, 0.9239^8 = 0.5308.
    const Case cases[] = {
        {"head on", {0, 0, 1}, 0.5f * 0.2f + 0.5f * 0.6f + 0.1f * 0.6f},
        {"from above", {0, 1, 1}, 0.5f * 0.2f + 0.5f * 0.6f * s + 0.1f * 0.6f * std::pow(0.9238795f, 8.0f)},
        {"from behind", {0, 0, -1}, 0.5f * 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto material = std::make_shared<Material>();
        material->diffuse = {0.5f, 0.5f, 0.5f};
        material->specular = {0.1f, 0.1f, 0.1f};
        material->shininess = 8;
        SceneNode root;
        addSquare(root, 2, 0, material);
        Light ambient;
        ambient.type = Light::Type::Ambient;
        ambient.color = {0.2f, 0.2f, 0.2f};
        Light key;
        key.type = Light::Type::Directional;
        key.color = {0.6f, 0.6f, 0.6f};
        key.towardsLight = c.lightFrom.normalized();
        const QImage image = SoftwareRenderer::render(root, frontCamera(), {ambient, key}, QSize(4, 4));
        const QRgb px = image.pixel(2, 2);
        EXPECT_NEAR(qRed(px), toByte(c.expected), 1);
        EXPECT_EQ(qRed(px), qGreen(px));
        EXPECT_EQ(qAlpha(px), 255);
    }
}

TEST(SoftwareRenderer, LightsScaleWithIntensityInLinearLight)
{
    const Light full = Light::ambient(255, 255, 255, 1000);
    const Light half = Light::ambient(255, 255, 255, 500);
    EXPECT_FLOAT_EQ(full.color.x(), 1.0f);
    EXPECT_FLOAT_EQ(half.color.x(), 0.5f);
    const Light key = Light::directionalFrom({-3, 6, 4}, 255, 241, 217, 850);
    EXPECT_NEAR(key.towardsLight.length(), 1.0f, 1e-6f);
    EXPECT_GT(key.towardsLight.y(), 0.7f);
    EXPECT_NEAR(Material::fromRgbHex(0x808080).x(), 0.2158605f, 1e-5f);
}

TEST(SoftwareRenderer, EdgePixelsAreCoveredByTheirShareOfSamples)
{
    // A square whose left edge runs through the middle of pixel column 8:
    // two of its four samples are covered. The colour of a partly covered
    // pixel is the surface's own, only its alpha shrinks.
    SceneNode root;
    SceneNode* node = addSquare(root, 2, 0, flat({0, 1, 0}));
    node->setPosition({1.0f + 1.0f / 16.0f, 0, 0});
    const QImage image = SoftwareRenderer::render(root, frontCamera(), {}, QSize(16, 16), 2);
    EXPECT_EQ(qAlpha(image.pixel(7, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(8, 5)), 128);
    EXPECT_EQ(qGreen(image.pixel(8, 5)), 128); // premultiplied full green
    EXPECT_EQ(qAlpha(image.pixel(9, 5)), 255);

    // Without supersampling the same edge is all or nothing.
    const QImage hard = SoftwareRenderer::render(root, frontCamera(), {}, QSize(16, 16), 1);
    const int a = qAlpha(hard.pixel(8, 5));
    EXPECT_TRUE(a == 0 || a == 255);
}

TEST(SoftwareRenderer, TwoTrianglesSharingAnEdgeCoverItOnce)
{
    // A blended square drawn as two triangles: along their diagonal no
    // sample may be blended twice.
    SceneNode root;
    auto glaze = std::make_shared<Material>();
    glaze->lighting = Material::Lighting::Constant;
    QImage texture(2, 2, QImage::Format_ARGB32_Premultiplied);
    texture.fill(qRgba(0, 0, 128, 128));
    glaze->diffuseTexture = texture;
    glaze->writesDepth = false;
    addSquare(root, 2, 0, glaze);
    const QImage image = SoftwareRenderer::render(root, frontCamera(), {}, QSize(16, 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(qAlpha(image.pixel(i, i)), 128) << i;
}

TEST(SoftwareRenderer, DepthOnlySurfaceHidesWhatIsBehindButDrawsNothing)
{
    SceneNode root;
    auto mask = std::make_shared<Material>();
    mask->writesColor = false;
    SceneNode* hider = addSquare(root, 1, 1, mask);
    hider->setRenderingOrder(-1);
    addSquare(root, 2, 0, flat({1, 0, 0}));   // behind the mask
    addSquare(root, 0.5f, 2, flat({0, 0, 1})); // in front of it
    const QImage image = SoftwareRenderer::render(root, frontCamera(), {}, QSize(16, 16));
    EXPECT_EQ(image.pixel(8, 8), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(image.pixel(5, 8)), 0);               // masked: transparent
    EXPECT_EQ(image.pixel(1, 1), qRgba(255, 0, 0, 255));   // outside the mask
}

TEST(SoftwareRenderer, BlendedSurfacesDrawOverOpaqueOnesWhateverTheTreeOrder)
{
    SceneNode root;
    auto glaze = std::make_shared<Material>();
    glaze->lighting = Material::Lighting::Constant;
    QImage texture(4, 4, QImage::Format_ARGB32_Premultiplied);
    texture.fill(qRgba(0, 0, 0, 128)); // half-transparent black
    glaze->diffuseTexture = texture;
    glaze->writesDepth = false;
    addSquare(root, 2, 0.5f, glaze);          // first in the tree, nearer
    addSquare(root, 2, 0, flat({1, 1, 1}));
    const QImage image = SoftwareRenderer::render(root, frontCamera(), {}, QSize(8, 8));
    const QRgb px = image.pixel(4, 4);
    EXPECT_EQ(qAlpha(px), 255);
    // Half of linear white is 0.5, sRGB 188.
    EXPECT_NEAR(qRed(px), 188, 1);
}

TEST(SoftwareRenderer, EulerAnglesTurnAboutXThenYThenZ)
{
    // A node turned by (pi/2, 0, -0.45) carries its +x axis to
    // (cos -0.45, sin -0.45, 0) and its +y axis to about (0.43, 0.9, 0) ->
    // rotated: y goes to z first, then z stays z under the z turn.
    const QQuaternion q = SceneNode::eulerRotation({float(M_PI / 2), 0, -0.45f});
    const QVector3D x = q.rotatedVector({1, 0, 0});
    const QVector3D y = q.rotatedVector({0, 1, 0});
    EXPECT_NEAR(x.x(), std::cos(-0.45f), 1e-5f);
    EXPECT_NEAR(x.y(), std::sin(-0.45f), 1e-5f);
    EXPECT_NEAR(y.z(), 1.0f, 1e-5f);
}

TEST(SoftwareRenderer, SameSceneGivesTheSameBytes)
{
    auto build = [](SceneNode& root) {
        auto m = std::make_shared<Material>();
        m->diffuse = Material::fromRgbHex(0x2E7262);
        m->specular = {0.06f, 0.06f, 0.06f};
        m->shininess = 20;
        SceneNode* ball = root.addChild(std::make_shared<Mesh>(MeshFactory::sphere(20)), m);
        ball->setScale({0.7f, 0.6f, 0.5f});
        SceneNode* ring = root.addChild(std::make_shared<Mesh>(MeshFactory::torus(0.68f, 0.1f, 48, 12)), m);
        ring->setEulerAngles({0.3f, 0, 0.2f});
    };
    const std::vector<Light> lights = {Light::ambient(163, 188, 211, 530),
                                       Light::directionalFrom({-3, 6, 4}, 255, 241, 217, 850)};
    SceneNode a;
    build(a);
    SceneNode b;
    build(b);
    const QImage first = SoftwareRenderer::render(a, frontCamera(), lights, QSize(64, 64));
    const QImage second = SoftwareRenderer::render(b, frontCamera(), lights, QSize(64, 64));
    ASSERT_EQ(first.sizeInBytes(), second.sizeInBytes());
    EXPECT_EQ(0, std::memcmp(first.constBits(), second.constBits(), size_t(first.sizeInBytes())));
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
}

// Every path of the renderer at once: lit opaque surfaces shaded late, a
// textured surface lit over them, a glaze blended on top, a depth-only mask,
// an unlit surface and culled back faces. Compared pixel by pixel with the
// picture kept beside this file (TARVO_WRITE_GOLDEN=1 writes it anew).
TEST(SoftwareRenderer, MixedSceneMatchesItsKeptPicture)
{
    SceneNode root;
    auto green = std::make_shared<Material>();
    green->diffuse = Material::fromRgbHex(0x2E7262);
    green->specular = {0.2f, 0.2f, 0.2f};
    green->shininess = 20;
    SceneNode* ball = root.addChild(std::make_shared<Mesh>(MeshFactory::sphere(16)), green);
    ball->setScale({0.6f, 0.6f, 0.6f});
    SceneNode* ring = root.addChild(std::make_shared<Mesh>(MeshFactory::torus(0.75f, 0.12f, 32, 10)), green);
    ring->setEulerAngles({0.5f, 0, 0.3f});

    QImage checks(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgba(200, 40, 40, 255) : qRgba(40, 40, 200, 128));
    auto textured = std::make_shared<Material>();
    textured->diffuseTexture = checks;
    SceneNode* card = addSquare(root, 0.8f, 0.7f, textured);
    card->setPosition({-0.45f, -0.45f, 0.7f});

    auto glaze = std::make_shared<Material>();
    glaze->lighting = Material::Lighting::Constant;
    glaze->diffuse = {0.5f, 0.45f, 0.0f};
    glaze->writesDepth = false;
    addSquare(root, 0.7f, 0.9f, glaze)->setPosition({0.4f, 0.4f, 0.9f});

    auto mask = std::make_shared<Material>();
    mask->writesColor = false;
    addSquare(root, 0.3f, 0.95f, mask)->setPosition({0.6f, -0.6f, 0.95f});
    addSquare(root, 0.8f, 0.1f, flat({0.9f, 0.9f, 0.9f}))->setPosition({0.55f, -0.55f, 0.1f});
    // Turned away from the camera: culled.
    addSquare(root, 0.5f, 1.0f, flat({1, 0, 1}))->setEulerAngles({0, float(M_PI), 0});

    const std::vector<Light> lights = {Light::ambient(163, 188, 211, 530),
                                       Light::directionalFrom({-3, 6, 4}, 255, 241, 217, 850)};
    const QImage picture =
        SoftwareRenderer::render(root, frontCamera(), lights, QSize(40, 40), 2).convertToFormat(QImage::Format_ARGB32);
    const QString kept = QStringLiteral(RENDER3D_GOLDEN_DIR "/mixed-scene.png");
    if (qEnvironmentVariableIntValue("TARVO_WRITE_GOLDEN") == 1) {
        ASSERT_TRUE(picture.save(kept));
        GTEST_SKIP() << "wrote " << kept.toStdString();
    }
    QImage expected(kept);
    ASSERT_FALSE(expected.isNull()) << kept.toStdString();
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // One step of rounding is allowed; a broken path moves far more.
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                std::abs(qBlue(a) - qBlue(b)) > 1 || std::abs(qAlpha(a) - qAlpha(b)) > 1)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}
