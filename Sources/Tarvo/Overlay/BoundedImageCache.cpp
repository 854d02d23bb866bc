/*
 * A list in order of use and a map from key to list node change together with the running cost, so
 * that no step has to search.
 */
#include "Tarvo/Overlay/BoundedImageCache.h"

BoundedImageCache::BoundedImageCache(int countLimit, qint64 totalCostLimit)
    : m_countLimit(countLimit)
    , m_costLimit(totalCostLimit)
{
}

std::optional<QImage> BoundedImageCache::object(const QString& key)
{
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    // Splicing relinks the node without moving its data, so the iterator in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->image;
}

void BoundedImageCache::setObject(const QString& key, const QImage& image, qint64 cost)
{
    if (const auto found = m_index.find(key); found != m_index.end())
        remove(found->second);
    // An older entry under this key is already gone, so a refused picture leaves none behind.
    if (cost > m_costLimit || m_countLimit <= 0)
        return;
    m_entries.push_front({key, image, cost});
    m_index.emplace(key, m_entries.begin());
    m_totalCost += cost;
    evict();
}

void BoundedImageCache::removeAll()
{
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

void BoundedImageCache::evict()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_countLimit || m_totalCost > m_costLimit))
        remove(std::prev(m_entries.end()));
}

void BoundedImageCache::remove(std::list<Entry>::iterator it)
{
    m_totalCost -= it->cost;
    // The key lives in the entry, so the index goes first.
    m_index.erase(it->key);
    m_entries.erase(it);
}
