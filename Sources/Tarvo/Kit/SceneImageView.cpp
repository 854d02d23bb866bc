#include "Tarvo/Kit/SceneImageView.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QImageReader>
#include <QPainter>

#include <utility>

SceneImageView::SceneImageView(ImageSource source, QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
{
}

void SceneImageView::setImageSource(ImageSource source)
{
    m_source = std::move(source);
    if (const std::optional<SceneID> shown = std::exchange(m_scene, std::nullopt))
        show(*shown);
}

QImage SceneImageView::loadImage(SceneID scene, bool fullResolution)
{
    const std::optional<QString> path = fullResolution ? ResourceLocator::sceneImage(scene.imageName())
                                                       : ResourceLocator::sceneThumbnail(scene.imageName());
    if (!path)
        return {};
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    return reader.read();
}

void SceneImageView::show(SceneID scene)
{
    // Showing the same picture again (every opening of the menu does) costs
    // nothing.
    if (m_scene == scene && m_shownFull == prefersFullResolution)
        return;
    m_scene = scene;
    m_shownFull = prefersFullResolution;
    m_image = m_source ? m_source(scene, prefersFullResolution) : loadImage(scene, prefersFullResolution);
    m_scaled = QPixmap();
    update();
}

QRectF SceneImageView::coverSource(const QSizeF& picture, const QSizeF& target)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    const qreal scale = std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

void SceneImageView::resizeEvent(QResizeEvent* event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void SceneImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        const QRect source = coverSource(m_image.size(), size()).toAlignedRect().intersected(m_image.rect());
        m_scaled = QPixmap::fromImage(
            m_image.copy(source).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_scaled);
}
