#pragma once

#include "core/BackgroundMode.h"
#include "core/SceneID.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <optional>

// The content of a screen's scene window: the chosen scene picture across the
// whole screen (aspect-filled, cropped on the overhanging axis), over a dark
// blue gradient that shows whenever there is no picture. Replacing one
// picture by another cross-fades; the first picture shows at once.
//
// The picture is decoded and fitted to the screen's pixels on the thread pool,
// when a scene is chosen and again when the size changes, so a frame costs
// one plain copy, not a scaled draw, and only the fitted picture is kept.
// Until it arrives the picture shown before stays (scaled to the new size
// after a resize); one that arrives for a scene no longer wanted is dropped.
class SceneLibrary;

class SceneRenderView
{
public:
    static constexpr double FadeDuration = 1.1;

    // `library` gives the scene pictures.
    SceneRenderView(const QSizeF& size, SceneLibrary& library);

    // The backing layer, to be placed in a window's tree.
    LayerPtr layer() const { return m_layer; }
    bool isHidden() const { return m_layer->isHidden(); }

    void apply(SceneID scene, BackgroundMode mode, bool enabled);
    // Shows `picture`, `scene`'s as a view for the same screen showed it
    // before the windows were rebuilt, at once and without a fade; fitted
    // again off the thread when it was made for another size.
    void adoptPicture(SceneID scene, const QImage& picture);
    // Keeps both layers at `size` (points).
    void layout(const QSizeF& size);
    // Device pixels per point of the screen shown on (1 by default).
    void setDevicePixelRatio(double ratio);

    std::optional<SceneID> loadedScene() const { return m_loadedScene; }
    // Whether a picture (a new scene's, or the shown one fitted afresh) is
    // being decoded.
    bool isLoading() const { return m_pendingScene.has_value(); }
    const std::shared_ptr<GradientLayer>& gradientLayer() const { return m_gradientLayer; }
    const LayerPtr& backgroundLayer() const { return m_backgroundLayer; }

    // The fallback gradient's colours, top to bottom.
    static QList<QColor> fallbackColors();

private:
    QSize pixelSize() const;
    // Starts decoding `scene`'s picture for the current size; it replaces
    // any decode still running.
    void load(SceneID scene);
    void decoded();
    void clearPicture();

    SceneLibrary& m_library;
    LayerPtr m_layer;
    std::shared_ptr<GradientLayer> m_gradientLayer;
    LayerPtr m_backgroundLayer;
    std::optional<SceneID> m_loadedScene;
    // The scene of the decode in m_decode, while its result is wanted.
    std::optional<SceneID> m_pendingScene;
    QFutureWatcher<QImage> m_decode;
    double m_devicePixelRatio = 1.0;
};
