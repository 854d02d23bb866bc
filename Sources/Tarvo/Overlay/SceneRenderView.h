#pragma once

#include "core/BackgroundMode.h"
#include "core/SceneID.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>

#include <memory>
#include <optional>

// The content of a screen's scene window: the chosen scene picture across the
// whole screen (aspect-filled, cropped on the overhanging axis), over a dark
// blue gradient that shows whenever there is no picture. Replacing one
// picture by another cross-fades; the first picture shows at once.
//
// The picture is fitted to the screen's pixels once, when it is loaded or the
// size changes, so a frame costs one plain copy, not a scaled draw.
class SceneRenderView
{
public:
    static constexpr double FadeDuration = 1.1;

    explicit SceneRenderView(const QSizeF& size);

    // The backing layer, to be placed in a window's tree.
    LayerPtr layer() const { return m_layer; }
    bool isHidden() const { return m_layer->isHidden(); }

    void apply(SceneID scene, BackgroundMode mode, bool enabled);
    // Keeps both layers at `size` (points).
    void layout(const QSizeF& size);
    // Device pixels per point of the screen shown on (1 by default).
    void setDevicePixelRatio(double ratio);

    std::optional<SceneID> loadedScene() const { return m_loadedScene; }
    const std::shared_ptr<GradientLayer>& gradientLayer() const { return m_gradientLayer; }
    const LayerPtr& backgroundLayer() const { return m_backgroundLayer; }

    // The fallback gradient's colours, top to bottom.
    static QList<QColor> fallbackColors();
    // `picture` scaled to cover `pixels` and cropped to it, centred.
    static QImage fitted(const QImage& picture, const QSize& pixels);

private:
    void showPicture();
    void clearPicture();

    LayerPtr m_layer;
    std::shared_ptr<GradientLayer> m_gradientLayer;
    LayerPtr m_backgroundLayer;
    std::optional<SceneID> m_loadedScene;
    QImage m_picture;   // as decoded; fitted again on a size change
    double m_devicePixelRatio = 1.0;
};
