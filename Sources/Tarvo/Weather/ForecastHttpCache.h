#pragma once

#include <QNetworkDiskCache>

// The forecast's HTTP disk cache. A fresh answer is served from it and a
// stale one is revalidated, as with any HTTP cache; but a stale answer is
// never handed back in place of a server error. Qt's cache would do that for
// any 5xx status (the reply then carries the old answer's 200 and the error,
// and the status the server sent is lost), and Tarvo has its own fallback
// that says the last forecast is shown.
class ForecastHttpCache final : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    // A stale entry as one that must be revalidated.
    QNetworkCacheMetaData metaData(const QUrl& url) override;
    // Stores what the server said, without the revalidation added above.
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;
};
