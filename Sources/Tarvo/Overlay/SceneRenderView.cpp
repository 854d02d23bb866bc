#include "Tarvo/Overlay/SceneRenderView.h"

#include "Tarvo/Overlay/SceneLibrary.h"

#include "platform/layers/Transaction.h"
#include "platform/layers/Transition.h"

#include <cmath>
#include <utility>

SceneRenderView::SceneRenderView(const QSizeF& size, SceneLibrary& library)
    : m_library(library)
    , m_layer(Layer::create())
    , m_gradientLayer(GradientLayer::create())
    , m_backgroundLayer(Layer::create())
{
    m_layer->setFrame(QRectF(QPointF(0, 0), size));
    m_layer->setMasksToBounds(true);
    m_layer->setBackgroundColor(QColor());
    m_gradientLayer->setColors(fallbackColors());
    m_gradientLayer->setStartPoint(QPointF(0.5, 1));
    m_gradientLayer->setEndPoint(QPointF(0.5, 0));
    m_layer->addSublayer(m_gradientLayer);
    m_backgroundLayer->setContentsGravity(Layer::ContentsGravity::ResizeAspectFill);
    m_backgroundLayer->setContentsScale(2.0);
    m_layer->addSublayer(m_backgroundLayer);
    m_gradientLayer->setFrame(m_layer->bounds());
    m_backgroundLayer->setFrame(m_layer->bounds());
    QObject::connect(&m_decode, &QFutureWatcherBase::finished, &m_decode, [this] { decoded(); });
}

QList<QColor> SceneRenderView::fallbackColors()
{
    return {QColor::fromRgbF(0.04f, 0.07f, 0.13f), QColor::fromRgbF(0.10f, 0.16f, 0.28f),
        QColor::fromRgbF(0.24f, 0.32f, 0.46f)};
}

void SceneRenderView::setDevicePixelRatio(double ratio)
{
    if (!(ratio > 0.0) || ratio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = ratio;
    if (m_pendingScene)
        load(*m_pendingScene);
    else if (m_loadedScene)
        load(*m_loadedScene);
}

QSize SceneRenderView::pixelSize() const
{
    const QSizeF points = m_layer->bounds().size();
    return QSize(int(std::lround(points.width() * m_devicePixelRatio)),
        int(std::lround(points.height() * m_devicePixelRatio)));
}

void SceneRenderView::clearPicture()
{
    m_backgroundLayer->setContents(QImage());
    m_loadedScene.reset();
    m_pendingScene.reset();
}

void SceneRenderView::load(SceneID scene)
{
    m_pendingScene = scene;
    // Watching the new decode stops the watcher from reporting the old one.
    m_decode.setFuture(m_library.fittedImage(scene, pixelSize()));
}

void SceneRenderView::decoded()
{
    QFuture<QImage> future = m_decode.future();
    if (future.resultCount() == 0)
        return;
    // Taken out of the future, so the watcher keeps no picture alive after
    // it was replaced or dropped.
    const QImage picture = future.takeResult();
    if (!m_pendingScene)
        return; // given up (another scene, desktop mode, disabled) while it decoded
    const SceneID scene = *std::exchange(m_pendingScene, std::nullopt);
    if (picture.isNull()) {
        clearPicture();
        return;
    }
    // Only the replacement of one scene by another fades; the same scene
    // fitted to a new size shows at once.
    if (m_loadedScene && *m_loadedScene != scene) {
        Transition fade;
        fade.setDuration(FadeDuration);
        fade.setTimingFunction(TimingFunction::easeInEaseOut());
        m_backgroundLayer->addAnimation(fade, QStringLiteral("scene-fade"));
    }
    m_backgroundLayer->setContents(picture);
    m_loadedScene = scene;
}

void SceneRenderView::adoptPicture(SceneID scene, const QImage& picture)
{
    if (picture.isNull())
        return;
    m_pendingScene.reset();
    m_backgroundLayer->setContents(picture);
    m_loadedScene = scene;
    if (picture.size() != pixelSize())
        load(scene);
}

void SceneRenderView::apply(SceneID scene, BackgroundMode mode, bool enabled)
{
    if (!enabled) {
        m_layer->setHidden(true);
        clearPicture();
        return;
    }
    m_layer->setHidden(mode == BackgroundMode::desktop);
    if (mode == BackgroundMode::desktop) {
        clearPicture();
        return;
    }
    if (m_loadedScene && *m_loadedScene == scene) {
        // Back to the scene on screen: a decode of another one is no longer
        // wanted (one of this scene for a new size still is).
        if (m_pendingScene && *m_pendingScene != scene)
            m_pendingScene.reset();
        return;
    }
    if (m_pendingScene && *m_pendingScene == scene)
        return;
    load(scene);
}

void SceneRenderView::layout(const QSizeF& size)
{
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    const bool resized = m_layer->bounds().size() != size;
    m_layer->setFrame(QRectF(QPointF(0, 0), size));
    m_gradientLayer->setFrame(m_layer->bounds());
    m_backgroundLayer->setFrame(m_layer->bounds());
    if (!resized)
        return;
    if (m_pendingScene)
        load(*m_pendingScene);
    else if (m_loadedScene)
        load(*m_loadedScene);
}
