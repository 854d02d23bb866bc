#pragma once

#include "core/SceneID.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The scene cards' pictures: each scene's thumbnail cropped and scaled to
// cover a card's picture area. The file is decoded and scaled on the thread
// pool; the GUI thread only takes the finished picture. The pictures are
// kept while the settings window is open and given back when it closes
// (release()); a card drawn after that asks again.
class SceneCardPictures : public QObject
{
    Q_OBJECT

public:
    SceneCardPictures() = default;

    // The picture made for `scene` at that pixel ratio, or a null one. One
    // not made yet is asked for; a scene whose thumbnail is missing or
    // unreadable is not asked for again until release().
    QImage picture(SceneID scene, qreal devicePixelRatio);
    // The picture when it is made, without asking for it.
    QImage kept(SceneID scene, qreal devicePixelRatio) const;
    // Asks for the pictures of all those scenes not made or on their way.
    void prepare(const QList<SceneID>& scenes, qreal devicePixelRatio);
    // Forgets every picture. Those on their way are dropped when they
    // arrive, and those whose decode has not begun are not decoded.
    void release();

    int keptCount() const { return int(m_pictures.size()); }
    int pendingCount() const { return int(m_pending.size()); }

    // `thumbnail` scaled to cover a card's picture area at that pixel ratio
    // and cropped to it, centred; any thread.
    static QImage crop(const QImage& thumbnail, qreal devicePixelRatio);

    // Runs on the pool thread with the file's path before each decode
    // (tests hold decodes back with it); empty: none.
    static void setDecodeGateForTesting(std::function<void(const QString&)> gate);

Q_SIGNALS:
    // The picture of `scene` arrived, or turned out missing.
    void arrived(SceneID scene, qreal devicePixelRatio);

private:
    struct Key
    {
        SceneID scene;
        qreal dpr;
        friend bool operator==(const Key& a, const Key& b) { return a.scene == b.scene && a.dpr == b.dpr; }
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, int(key.scene.value()), key.dpr);
        }
    };

    void request(const Key& key);
    void take(const Key& key, quint64 generation, const QImage& picture);

    QHash<Key, QImage> m_pictures;
    QSet<Key> m_pending;
    QSet<Key> m_missing;
    // Counts the releases; the pool's tasks read it too: work asked for
    // before the last release is stale.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
