/*
 * Shows a picture by one of two paths, and setting the source for one clears the other. On the
 * direct path show() loads into m_image at once, and paintEvent() crops and scales it into
 * m_scaled, which is kept until the picture or the size changes. On the fitted path show(), a
 * resize or a showEvent() leads to askFitted(), which notes the request in m_waitingFor;
 * takeFitted() accepts only the answer that matches that note.
 */
#include "Tarvo/Kit/SceneImageView.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>

#include <utility>

SceneImageView::SceneImageView(ImageSource source, QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
{
}

void SceneImageView::setFittedSource(FittedSource source)
{
    Q_ASSERT(source);
    m_fitted = std::move(source);
    m_source = {};
    // m_image stays, so the old picture remains visible for now. Forgetting m_shownFor and
    // m_waitingFor makes askFitted() ask the new source even for an unchanged scene and size.
    m_scaled = QPixmap();
    m_shownFor.reset();
    m_waitingFor.reset();
    askFitted();
}

void SceneImageView::setImageSource(ImageSource source)
{
    m_fitted = {};
    m_source = std::move(source);
    // m_scene is emptied first, or show() would take this for the picture already shown and return
    // without loading.
    if (const std::optional<SceneID> shown = std::exchange(m_scene, std::nullopt))
        show(*shown);
}

QImage SceneImageView::loadImage(SceneID scene, bool fullResolution)
{
    const std::optional<QString> path = fullResolution ? ResourceLocator::sceneImage(scene.imageName())
                                                       : ResourceLocator::sceneThumbnail(scene.imageName());
    if (!path)
        return {};
    // Auto-transform applies the orientation stored in the file. An unreadable file gives a null
    // image, the same as a missing one.
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    return reader.read();
}

void SceneImageView::show(SceneID scene)
{
    if (m_fitted) {
        m_scene = scene;
        askFitted();
        return;
    }
    // Showing the same picture again (every opening of the menu does) costs
    // nothing.
    if (m_scene == scene && m_shownFull == prefersFullResolution)
        return;
    m_scene = scene;
    m_shownFull = prefersFullResolution;
    m_image = m_source ? m_source(scene, prefersFullResolution) : loadImage(scene, prefersFullResolution);
    // paintEvent() checks the cached pixmap only by size, so the one of the previous picture has
    // to be dropped here.
    m_scaled = QPixmap();
    update();
}

QRectF SceneImageView::coverSource(const QSizeF& picture, const QSizeF& target)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    // The larger ratio covers both sides. A 1600 × 900 picture in a 400 × 400 view: the ratios are
    // 0.25 and 0.44, the part shown is 900 × 900, starting at x = 350, y = 0.
    const qreal scale = std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

QSize SceneImageView::pixelSize() const
{
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void SceneImageView::askFitted()
{
    if (!m_fitted || !m_scene || m_hidden || size().isEmpty())
        return;
    const Wanted wanted{*m_scene, pixelSize()};
    // The picture shown counts only while nothing is awaited. With A shown and B on its way, going
    // back to A asks for A again, which makes B's answer unwanted.
    if (m_waitingFor == wanted || (!m_waitingFor && m_shownFor == wanted))
        return;
    m_waitingFor = wanted;
    // One watcher per request, owned by the view: an answer for a view
    // already gone reaches nobody.
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture(), so that the end of a future that is already finished is not
    // missed. A cancelled or empty future has no result to read and counts as a missing picture.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted] {
        watcher->deleteLater();
        takeFitted(wanted, watcher->isCanceled() || watcher->future().resultCount() == 0 ? QImage() : watcher->result());
    });
    watcher->setFuture(m_fitted(wanted.scene, wanted.pixels));
}

void SceneImageView::takeFitted(const Wanted& wanted, const QImage& picture)
{
    if (m_waitingFor != wanted)
        return; // a scene or size no longer wanted
    m_waitingFor.reset();
    if (m_hidden)
        return; // closed meanwhile: asked for again when it shows
    // Noted for a null picture too, so a missing one is not asked for again at the same size.
    m_shownFor = wanted;
    m_shownScene = wanted.scene;
    m_image = picture;
    m_image.setDevicePixelRatio(devicePixelRatioF());
    update();
    Q_EMIT pictureChanged();
}

void SceneImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_hidden = false;
    askFitted();
}

void SceneImageView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
}

void SceneImageView::resizeEvent(QResizeEvent* event)
{
    if (m_fitted) {
        // The picture shown is drawn stretched until the fitted one arrives.
        QWidget::resizeEvent(event);
        askFitted();
        return;
    }
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void SceneImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    if (m_fitted) {
        // Already fitted: drawn as it is (stretched only while a resize
        // waits for its own).
        if (m_image.size() == pixelSize())
            p.drawImage(0, 0, m_image);
        else
            p.drawImage(rect(), m_image);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        // Rounding outwards to whole pixels can step past the picture's edge, where copy() would
        // add transparent pixels; the intersection prevents that.
        const QRect source = coverSource(m_image.size(), size()).toAlignedRect().intersected(m_image.rect());
        m_scaled = QPixmap::fromImage(
            m_image.copy(source).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.drawPixmap(0, 0, m_scaled);
}
