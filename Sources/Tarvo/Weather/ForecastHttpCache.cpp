/*
 * Marks stale cache entries must-revalidate as they are read and takes the mark off again before
 * they are written. metaData() adds the directive to the copy it returns; updateMetaData()
 * compares what comes back with the stored headers and restores the stored Cache-Control value.
 */
#include "Tarvo/Weather/ForecastHttpCache.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QByteArray cacheControlName = QByteArrayLiteral("Cache-Control");
const QByteArray revalidate = QByteArrayLiteral("must-revalidate");

using Headers = QNetworkCacheMetaData::RawHeaderList;

Headers::iterator cacheControlOf(Headers& headers)
{
    return std::find_if(headers.begin(), headers.end(), [](const auto& header) {
        return header.first.compare(cacheControlName, Qt::CaseInsensitive) == 0;
    });
}

// The Cache-Control value with must-revalidate added, or the directive alone.
QByteArray withRevalidation(const QByteArray& value)
{
    return value.isEmpty() ? revalidate : value + ", " + revalidate;
}

bool isFresh(const QNetworkCacheMetaData& metaData)
{
    // An entry without an expiry date counts as stale.
    const QDateTime expires = metaData.expirationDate();
    return expires.isValid() && expires > QDateTime::currentDateTimeUtc();
}

} // namespace

QNetworkCacheMetaData ForecastHttpCache::metaData(const QUrl& url)
{
    QNetworkCacheMetaData metaData = QNetworkDiskCache::metaData(url);
    if (!metaData.isValid() || isFresh(metaData))
        return metaData;
    Headers headers = metaData.rawHeaders();
    const auto cacheControl = cacheControlOf(headers);
    if (cacheControl == headers.end())
        headers.append({cacheControlName, revalidate});
    else if (!cacheControl->second.contains(revalidate))
        cacheControl->second = withRevalidation(cacheControl->second);
    metaData.setRawHeaders(headers);
    return metaData;
}

// Reads the stored entry through the base class, because metaData() here would already show the
// added directive on a stale entry and hide what is on disk.
void ForecastHttpCache::updateMetaData(const QNetworkCacheMetaData& metaData)
{
    // After a 304 that sent no Cache-Control of its own, the headers come
    // back as metaData() gave them out.
    Headers stored = QNetworkDiskCache::metaData(metaData.url()).rawHeaders();
    const auto storedControl = cacheControlOf(stored);
    const QByteArray storedValue = storedControl == stored.end() ? QByteArray() : storedControl->second;
    Headers headers = metaData.rawHeaders();
    const auto cacheControl = cacheControlOf(headers);
    // Undone only when the value is exactly what metaData() would have made of the stored one:
    // "max-age=60, must-revalidate" goes back to "max-age=60" if that was stored, while a
    // different value is kept as it came.
    if (cacheControl != headers.end() && !storedValue.contains(revalidate)
        && cacheControl->second == withRevalidation(storedValue)) {
        if (storedValue.isEmpty())
            headers.erase(cacheControl);
        else
            cacheControl->second = storedValue;
    }
    QNetworkCacheMetaData kept = metaData;
    kept.setRawHeaders(headers);
    QNetworkDiskCache::updateMetaData(kept);
}
