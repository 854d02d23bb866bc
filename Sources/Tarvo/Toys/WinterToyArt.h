#pragma once

#include "platform/layers/Layer.h"
#include "platform/render3d/Material.h"
#include "platform/render3d/SceneNode.h"

#include <QImage>
#include <QSizeF>
#include <QVector3D>

#include <functional>
#include <map>

// The winter toys' pictures. No picture files ship for them: each is
// rendered once per process, on first use, from a small scene built in
// code, at four pixels per point on a transparent background. Main thread
// only (the renders run synchronously inside the caller), except the three
// fixed sprites, which bakeAhead() can render on the thread pool.
class WinterToyArt
{
public:
    WinterToyArt() = delete;

    // A snowball picture layer and its snowman trim (hidden, a sublayer of
    // the ball).
    struct BallLayers
    {
        LayerPtr ball;
        LayerPtr trim;
    };

    // --- shared materials
    static MaterialPtr snow();
    static MaterialPtr frost();
    static MaterialPtr coal();
    static MaterialPtr bark();
    // Writes depth, never colour.
    static MaterialPtr depthOnly();
    // A new Blinn material of the colour 0xRRGGBB.
    static MaterialPtr paint(quint32 rgb, float shine);
    // A soft 64 x 64 contact shadow; null when it could not be made.
    static const QImage& shadowTexture();
    // The unlit, non-depth-writing material that shows shadowTexture();
    // null without a texture.
    static MaterialPtr shadowMaterial();

    // The camera direction of the side-on sprites.
    static QVector3D sideView() { return {0.15f, 0.0f, 1.0f}; }

    // --- rendering
    // Renders the scene `build` fills into a picture of `size` points at
    // four pixels per point; `scale` is half the visible height in scene
    // units, the camera sits at center + 150 x view looking at center. A
    // null picture when rendering is not available.
    static QImage bake(QSizeF size, double scale, QVector3D center, QVector3D view,
                       const std::function<void(SceneNode&)>& build);

    // The fixed sprites, rendered on first use; null when that failed (and
    // then never tried again).
    static const QImage& treeSprite();
    static const QImage& ploughSprite();
    static const QImage& sledSprite();
    // Starts rendering the three fixed sprites and the snowballs' pictures
    // on the thread pool, so they are ready (or nearly) when the first
    // screen's toys are made; about a third of a second of work that would
    // otherwise hold up start-up. Called on the GUI thread once the
    // application object exists.
    static void bakeAhead();
    // True from bakeAhead() until its pictures have been handed to the GUI
    // thread: toys made meanwhile would render their own there.
    static bool bakingAhead();

    // New layers for a snowball of size 0, 1 or 2 (19, 25, 33 pt).
    static BallLayers ball(int size, bool blue);
    // The pictures ball() shows, rendered anew: the ball of a size, and the
    // snowman trim of the head (0, by colour) or the body (1).
    static QImage bakeBall(int index);
    static QImage bakeTrim(int index, bool blue);

    // --- models (scene units; see the builders)
    static SceneNode* revolve(SceneNode& parent, MaterialPtr material, int rings,
                              const std::function<QVector3D(int, float)>& point);
    static SceneNode* snowballSurface(SceneNode& parent, MaterialPtr material);
    static SceneNode* rod(SceneNode& parent, QVector3D from, QVector3D to, float fromRadius, float toRadius,
                          MaterialPtr material);
    static SceneNode* sphere(SceneNode& parent, QVector3D position, QVector3D scale, MaterialPtr material);
    static SceneNode* box(SceneNode& parent, QVector3D size, float chamfer, QVector3D position, MaterialPtr material);
    static void makeTree(SceneNode& root);
    static void decorateBall(SceneNode& root, bool head, bool blue);
    static void makeSled(SceneNode& root);
    static void makePlough(SceneNode& root);
    // The x positions of the plough's cleats along one track.
    static std::vector<float> cleatPositions();

    // --- for tests
    // How many renders ran in this process.
    static int bakeCount();
    // Makes bake() fail (as on a machine that cannot render) or work again.
    static void setRenderingAvailable(bool available);
    // How many pictures the snowball and trim caches hold.
    static int cachedBallCount();
    static int cachedTrimCount();

private:
    static std::map<int, QImage>& balls();
    static std::map<int, QImage>& trims();
};
