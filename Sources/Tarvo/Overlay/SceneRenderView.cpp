#include "Tarvo/Overlay/SceneRenderView.h"

#include "Tarvo/Overlay/SceneLibrary.h"

#include "platform/layers/Transaction.h"
#include "platform/layers/Transition.h"

#include <cmath>

SceneRenderView::SceneRenderView(const QSizeF& size)
    : m_layer(Layer::create())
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
}

QList<QColor> SceneRenderView::fallbackColors()
{
    return {QColor::fromRgbF(0.04f, 0.07f, 0.13f), QColor::fromRgbF(0.10f, 0.16f, 0.28f),
        QColor::fromRgbF(0.24f, 0.32f, 0.46f)};
}

QImage SceneRenderView::fitted(const QImage& picture, const QSize& pixels)
{
    if (picture.isNull() || pixels.isEmpty())
        return picture;
    if (picture.size() == pixels)
        return picture;
    const QImage scaled = picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - pixels.width()) / 2;
    const int y = (scaled.height() - pixels.height()) / 2;
    return scaled.copy(x, y, pixels.width(), pixels.height());
}

void SceneRenderView::setDevicePixelRatio(double ratio)
{
    if (!(ratio > 0.0) || ratio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = ratio;
    if (m_loadedScene)
        showPicture();
}

void SceneRenderView::clearPicture()
{
    m_backgroundLayer->setContents(QImage());
    m_picture = QImage();
    m_loadedScene.reset();
}

void SceneRenderView::showPicture()
{
    const QSizeF points = m_layer->bounds().size();
    const QSize pixels(int(std::lround(points.width() * m_devicePixelRatio)),
        int(std::lround(points.height() * m_devicePixelRatio)));
    m_backgroundLayer->setContents(fitted(m_picture, pixels));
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
    if (m_loadedScene && *m_loadedScene == scene)
        return;
    const std::optional<QImage> picture = SceneLibrary::shared().image(scene);
    if (!picture) {
        clearPicture();
        return;
    }
    if (m_loadedScene) {
        Transition fade;
        fade.setDuration(FadeDuration);
        fade.setTimingFunction(TimingFunction::easeInEaseOut());
        m_backgroundLayer->addAnimation(fade, QStringLiteral("scene-fade"));
    }
    m_picture = *picture;
    showPicture();
    m_loadedScene = scene;
}

void SceneRenderView::layout(const QSizeF& size)
{
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    const bool resized = m_layer->bounds().size() != size;
    m_layer->setFrame(QRectF(QPointF(0, 0), size));
    m_gradientLayer->setFrame(m_layer->bounds());
    m_backgroundLayer->setFrame(m_layer->bounds());
    if (resized && m_loadedScene)
        showPicture();
}
