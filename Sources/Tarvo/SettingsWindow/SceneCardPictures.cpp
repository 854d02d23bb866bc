#include "Tarvo/SettingsWindow/SceneCardPictures.h"

#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace {

std::function<void(const QString&)>& decodeGate()
{
    static std::function<void(const QString&)> gate;
    return gate;
}

// Behind the scene windows' pictures: a scene change started while the
// cards load goes first.
constexpr int cardPriority = -1;

} // namespace

void SceneCardPictures::setDecodeGateForTesting(std::function<void(const QString&)> gate)
{
    decodeGate() = std::move(gate);
}

QImage SceneCardPictures::crop(const QImage& thumbnail, qreal devicePixelRatio)
{
    const QSize target =
        (QSizeF(SceneCardView::cardWidth, SceneCardView::pictureHeight) * devicePixelRatio).toSize();
    QImage picture = SceneLibrary::fitted(thumbnail, target);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QImage SceneCardPictures::kept(SceneID scene, qreal devicePixelRatio) const
{
    return m_pictures.value(Key{scene, devicePixelRatio});
}

QImage SceneCardPictures::picture(SceneID scene, qreal devicePixelRatio)
{
    const Key key{scene, devicePixelRatio};
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd())
        return *found;
    request(key);
    return {};
}

void SceneCardPictures::prepare(const QList<SceneID>& scenes, qreal devicePixelRatio)
{
    for (SceneID scene : scenes) {
        const Key key{scene, devicePixelRatio};
        if (!m_pictures.contains(key))
            request(key);
    }
}

void SceneCardPictures::release()
{
    ++*m_generation;
    m_pictures.clear();
    m_pending.clear();
    m_missing.clear();
}

void SceneCardPictures::request(const Key& key)
{
    if (m_pending.contains(key) || m_missing.contains(key))
        return;
    // The path is looked up here: the resource root is GUI-thread state.
    const std::optional<QString> path = ResourceLocator::sceneThumbnail(key.scene.imageName());
    if (!path) {
        m_missing.insert(key);
        return;
    }
    m_pending.insert(key);
    const quint64 generation = *m_generation;
    // The window (and these pictures with it) may be gone before the decode
    // ends: the result travels through the application object, and the
    // pictures are looked for only back on their own thread.
    QPointer<SceneCardPictures> self(this);
    QThreadPool::globalInstance()->start(
        [self, key, generation, current = m_generation, file = *path, gate = decodeGate()] {
            if (gate)
                gate(file);
            if (*current != generation)
                return; // given back before its turn came: not decoded
            const std::optional<QImage> thumbnail = SceneLibrary::decode(file, SceneLibrary::ThumbnailMaxSide);
            const QImage picture = thumbnail ? crop(*thumbnail, key.dpr) : QImage();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, generation, picture] {
                    if (self)
                        self->take(key, generation, picture);
                },
                Qt::QueuedConnection);
        },
        cardPriority);
}

void SceneCardPictures::take(const Key& key, quint64 generation, const QImage& picture)
{
    if (generation != *m_generation)
        return; // the window closed while it was made
    m_pending.remove(key);
    if (picture.isNull())
        m_missing.insert(key);
    else
        m_pictures.insert(key, picture);
    Q_EMIT arrived(key.scene, key.dpr);
}
