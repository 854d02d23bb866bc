/*
 * Renders the toys' pictures from small 3D scenes and keeps them for the life of the process.
 * Every render goes through bake(), which lets a callback fill a scene, lights it and returns an
 * image at four pixels per point. The tree, plough and sled sit in function-local statics, which
 * the thread pool may fill first. The ball and trim pictures sit in two maps without a lock, so
 * results from the pool are queued to the GUI thread and stored there.
 */
#include "Tarvo/Toys/WinterToyArt.h"

#include "platform/render3d/Light.h"
#include "platform/render3d/OrthoCamera.h"
#include "platform/render3d/SoftwareRenderer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace {

constexpr double kPixelsPerPoint = 4.0;

// The fixed sprites may be baked on the thread pool (bakeAhead()).
std::atomic<int> s_bakeCount = 0;
// GUI thread only.
bool s_bakingAhead = false;
// Atomic because bake() reads it on pool threads while the GUI thread may change it.
std::atomic<bool> s_renderingAvailable = true;

MaterialPtr makePaint(quint32 rgb, float shine)
{
    auto m = std::make_shared<Material>();
    m->lighting = Material::Lighting::Blinn;
    m->diffuse = Material::fromRgbHex(rgb);
    const float grey = Material::srgbToLinear(0.27f);
    m->specular = {grey, grey, grey};
    m->shininess = shine;
    return m;
}

QImage makeShadowTexture()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // The radius of 31 ends the fade one pixel inside the 64-pixel image, and the pad spread
    // carries the transparent end colour on into the corners, so no square edge shows.
    QRadialGradient gradient(QPointF(32, 32), 31);
    gradient.setSpread(QGradient::PadSpread);
    QColor colour(0x24, 0x43, 0x5D);
    colour.setAlphaF(0.59f);
    gradient.setColorAt(0.0, colour);
    colour.setAlphaF(0.29f);
    gradient.setColorAt(0.45, colour);
    colour.setAlphaF(0.0f);
    gradient.setColorAt(1.0, colour);
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The anchor is the middle of the edge at y = 0, so setPosition() places that point, not the
// centre. Without a picture the layer is still made, only empty, and callers need no null check.
LayerPtr pictureLayer(double side, const QImage& contents)
{
    LayerPtr layer = Layer::create();
    layer->setBounds(QRectF(0, 0, side, side));
    layer->setAnchorPoint(QPointF(0.5, 0));
    layer->setContentsScale(kPixelsPerPoint);
    if (!contents.isNull())
        layer->setContents(contents);
    return layer;
}

} // namespace

MaterialPtr WinterToyArt::paint(quint32 rgb, float shine)
{
    return makePaint(rgb, shine);
}

MaterialPtr WinterToyArt::snow()
{
    // A function-local static is initialised once even when two threads arrive together, which
    // matters because pool bakes and GUI thread bakes share this material.
    static const MaterialPtr material = makePaint(0xD9ECF6, 12);
    return material;
}

MaterialPtr WinterToyArt::frost()
{
    static const MaterialPtr material = makePaint(0xF0FAFF, 16);
    return material;
}

MaterialPtr WinterToyArt::coal()
{
    static const MaterialPtr material = makePaint(0x233B4D, 26);
    return material;
}

MaterialPtr WinterToyArt::bark()
{
    static const MaterialPtr material = makePaint(0x805548, 8);
    return material;
}

MaterialPtr WinterToyArt::depthOnly()
{
    static const MaterialPtr material = [] {
        auto m = std::make_shared<Material>();
        m->writesColor = false;
        return MaterialPtr(m);
    }();
    return material;
}

const QImage& WinterToyArt::shadowTexture()
{
    static const QImage texture = makeShadowTexture();
    return texture;
}

MaterialPtr WinterToyArt::shadowMaterial()
{
    // The outcome is kept, null included, so a texture that could not be made is not tried again.
    // The return type is spelled out because nullptr and the shared pointer would otherwise give
    // the lambda two different types.
    static const MaterialPtr material = []() -> MaterialPtr {
        if (shadowTexture().isNull())
            return nullptr;
        auto m = std::make_shared<Material>();
        m->lighting = Material::Lighting::Constant;
        m->diffuseTexture = shadowTexture();
        m->writesDepth = false;
        return m;
    }();
    return material;
}

QImage WinterToyArt::bake(QSizeF size, double scale, QVector3D center, QVector3D view,
                          const std::function<void(SceneNode&)>& build)
{
    // Refused bakes leave before the counter, while a render that starts and comes back null is
    // counted.
    if (!s_renderingAvailable)
        return {};
    ++s_bakeCount;
    SceneNode root;
    build(root);

    OrthoCamera camera;
    camera.target = center;
    // The projection is orthographic, so the distance does not change the size; it only has to
    // keep the scene between zNear and zFar. view is not normalised: sideView() has a length of
    // about 1.011, which puts the eye about 152 units away.
    camera.eye = center + 150.0f * view;
    camera.scale = float(scale);
    camera.zNear = 0.1f;
    camera.zFar = 600.0f;

    // A cool fill, a warm key from the upper left front, a cool side light
    // from the right and a cool rim from the upper right behind; each
    // directional light is aimed at the origin.
    const std::vector<Light> lights = {
        Light::ambient(0xA3, 0xBC, 0xD3, 530),
        Light::directionalFrom({-3, 6, 4}, 0xFF, 0xF1, 0xD9, 850),
        Light::directionalFrom({5, 1, 2}, 0xA2, 0xD7, 0xF7, 290),
        Light::directionalFrom({3, 4, -5}, 0xC9, 0xEB, 0xFA, 480),
    };
    const QSize pixels(int(std::lround(kPixelsPerPoint * size.width())),
                       int(std::lround(kPixelsPerPoint * size.height())));
    QImage image = SoftwareRenderer::render(root, camera, lights, pixels, 2);
    if (image.isNull())
        return {};
    // Makes Qt treat the pixels as points again: the plough's 228 x 124 pixels count as 57 x 31.
    image.setDevicePixelRatio(kPixelsPerPoint);
    return image;
}

const QImage& WinterToyArt::treeSprite()
{
    // The scale is half the height in points, 74 / 2 = 37, which makes one scene unit one point.
    // The plough (31 and 15.5) and the sled (46 and 23) follow the same rule, so a new height
    // needs a new scale.
    static const QImage sprite = bake(QSizeF(54, 74), 37, {0, 35.8f, 0}, {0.15f, 0.15f, 1}, makeTree);
    return sprite;
}

const QImage& WinterToyArt::ploughSprite()
{
    static const QImage sprite = bake(QSizeF(57, 31), 15.5, {-1.2f, 15.35f, 0}, sideView(), makePlough);
    return sprite;
}

const QImage& WinterToyArt::sledSprite()
{
    static const QImage sprite = bake(QSizeF(86, 46), 23, {0, 23, 0}, sideView(), makeSled);
    return sprite;
}

void WinterToyArt::bakeAhead()
{
    // The shadow is painted with QPainter, which wants the GUI thread; the
    // bakes only read it. Each sprite is a function-local static: a GUI
    // thread that asks for one while it is still being baked waits for that
    // bake, never runs a second one. The snowballs' pictures are kept in
    // caches of the GUI thread: they are baked here and handed over there,
    // where a toy made in the meantime has already baked its own.
    shadowMaterial();
    // Set before the work starts and cleared by the queued call, so both writes happen on the GUI
    // thread.
    s_bakingAhead = true;
    (void)QtConcurrent::run([] {
        treeSprite();
        sledSprite();
        ploughSprite();
        std::map<int, QImage> ballPictures;
        std::map<int, QImage> trimPictures;
        for (int index = 0; index < 3; ++index) {
            ballPictures[index] = bakeBall(index);
            for (const bool blue : {false, true}) {
                // The keys must match those ball() computes: 0 and 1 for the head, 2 and 3 for the
                // body. The largest ball has no trim.
                if (index < 2)
                    trimPictures[2 * index + (blue ? 1 : 0)] = bakeTrim(index, blue);
            }
        }
        if (!QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [ballPictures = std::move(ballPictures), trimPictures = std::move(trimPictures)] {
                for (const auto& [key, picture] : ballPictures) {
                    // A failed bake is not stored, so ball() tries that picture again when it
                    // needs it.
                    if (!picture.isNull() && !balls().count(key))
                        balls()[key] = picture;
                }
                for (const auto& [key, picture] : trimPictures) {
                    if (!picture.isNull() && !trims().count(key))
                        trims()[key] = picture;
                }
                s_bakingAhead = false;
            },
            Qt::QueuedConnection);
    });
}

std::map<int, QImage>& WinterToyArt::balls()
{
    static std::map<int, QImage> cache;
    return cache;
}

std::map<int, QImage>& WinterToyArt::trims()
{
    static std::map<int, QImage> cache;
    return cache;
}

namespace {

constexpr double kBallDiameters[] = {19, 25, 33};

QVector3D ballView()
{
    return {0.1f, 0.13f, 1.0f};
}

} // namespace

QImage WinterToyArt::bakeBall(int index)
{
    const double d = kBallDiameters[std::clamp(index, 0, 2)];
    // The scene's ball is the same for each diameter. Its surface reaches at most 0.994 + 0.009 +
    // 0.008 = 1.011 from the centre, just inside the half height of 1.025.
    return bake(QSizeF(d, d), 1.025, {}, ballView(), [](SceneNode& root) { snowballSurface(root, snow()); });
}

QImage WinterToyArt::bakeTrim(int index, bool blue)
{
    const double d = kBallDiameters[std::clamp(index, 0, 2)];
    // Leaves 8 pt on each side for parts that stick out. The scale grows by t / d to keep the trim
    // in step with the ball: for 19 pt, 35 pt at a scale of 1.888 gives 9.27 pt per unit, the same
    // as 19 pt at 1.025.
    const double t = d + 16;
    const bool head = index == 0;
    return bake(QSizeF(t, t), 1.025 * t / d, {}, ballView(), [head, blue](SceneNode& root) {
        SceneNode* mask = snowballSurface(root, depthOnly());
        // The ball goes in as depth alone and ahead of the trim, so it hides what lies behind it
        // while its own area stays transparent.
        mask->setRenderingOrder(-1);
        decorateBall(root, head, blue);
    });
}

WinterToyArt::BallLayers WinterToyArt::ball(int size, bool blue)
{
    const int index = std::clamp(size, 0, 2);
    const double d = kBallDiameters[index];

    if (!balls().count(index)) {
        QImage picture = bakeBall(index);
        if (!picture.isNull())
            balls()[index] = picture;
    }
    BallLayers layers;
    // Asks count() first because operator[] would insert an empty picture, which later calls would
    // take for a finished one.
    layers.ball = pictureLayer(d, balls().count(index) ? balls()[index] : QImage());

    const double t = d + 16;
    const int key = 2 * index + (blue ? 1 : 0);
    if (index < 2 && !trims().count(key)) {
        QImage picture = bakeTrim(index, blue);
        if (!picture.isNull())
            trims()[key] = picture;
    }
    layers.trim = pictureLayer(t, trims().count(key) ? trims()[key] : QImage());
    // Centres the trim on the ball: with its anchor at the bottom middle, a 35 pt trim on a 19 pt
    // ball spans -8 to 27 both ways.
    layers.trim->setPosition(QPointF(d / 2, -8));
    layers.trim->setHidden(true);
    layers.ball->addSublayer(layers.trim);
    return layers;
}

bool WinterToyArt::bakingAhead()
{
    return s_bakingAhead;
}

int WinterToyArt::bakeCount()
{
    return s_bakeCount;
}

void WinterToyArt::setRenderingAvailable(bool available)
{
    // Affects later bakes only. Fixed sprites already asked for keep their result, null or not.
    s_renderingAvailable = available;
}

int WinterToyArt::cachedBallCount()
{
    return int(balls().size());
}

int WinterToyArt::cachedTrimCount()
{
    return int(trims().size());
}
