#pragma once

#include <QImage>
#include <QString>

#include <list>
#include <optional>
#include <unordered_map>

// Decoded pictures by key, bounded by a number of entries and a total cost
// (bytes); the least recently used entries go first. Entries are values
// (QImage shares its pixels), so an evicted picture stays valid for whoever
// still holds it. An entry costlier than the whole limit is not kept.
class BoundedImageCache
{
public:
    BoundedImageCache(int countLimit, qint64 totalCostLimit);

    std::optional<QImage> object(const QString& key);
    void setObject(const QString& key, const QImage& image, qint64 cost);
    void removeAll();

    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }
    bool contains(const QString& key) const { return m_index.count(key) != 0; }
    int countLimit() const { return m_countLimit; }
    qint64 totalCostLimit() const { return m_costLimit; }

    // Bytes a decoded picture takes.
    static qint64 costOf(const QImage& image) { return qint64(image.bytesPerLine()) * image.height(); }

private:
    struct Entry
    {
        QString key;
        QImage image;
        qint64 cost = 0;
    };

    void evict();
    void remove(std::list<Entry>::iterator it);

    int m_countLimit;
    qint64 m_costLimit;
    qint64 m_totalCost = 0;
    std::list<Entry> m_entries;   // most recently used first
    std::unordered_map<QString, std::list<Entry>::iterator> m_index;
};
