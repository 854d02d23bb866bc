#pragma once

#include "core/Clock.h"
#include "core/PromotionManifest.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class GuardedFetch;
class PromotionButton;
class QWidget;

// Polls the maker's promotion feed every 15 minutes and publishes a small
// cross-promotion banner while the feed marks it active and unexpired. The
// last accepted promotion is kept in the cache file "promotion.json" so the
// banner is there at once on the next launch. Everything received is
// untrusted: downloads are capped and must end on https, and the picture must
// be a small JPEG or PNG.
class PromotionStore : public QObject
{
    Q_OBJECT

public:
    struct Banner
    {
        QImage image; // the thumbnail; one pixel per point
        QUrl link;
        QString alt; // accessibility name and tool tip
    };

    struct Config
    {
        QUrl endpoint; // "promotion.json" at the root of the maker's site
        QString cacheFile; // "promotion.json" in the caches folder
        // Every download's redirect hops and final address must pass this.
        std::function<bool(const QUrl&)> acceptAddress;
        int pollIntervalMs = 900 * 1000;
        int requestTimeoutMs = 60 * 1000;
        int resourceTimeoutMs = 20 * 1000;
    };

    static constexpr qint64 manifestLimit = 16384;
    static constexpr qint64 pictureLimit = 2000000;
    static constexpr qint64 cacheFileLimit = 3000000;
    static constexpr int maxPictureSide = 4096;
    static constexpr int thumbnailSide = 1400;
    static constexpr int altLength = 160;

    static Config defaultConfig();

    explicit PromotionStore(Clock& clock, QObject* parent = nullptr);
    PromotionStore(Config config, Clock& clock, QObject* parent = nullptr);
    ~PromotionStore() override;

    const std::optional<Banner>& banner() const { return m_banner; }
    const std::optional<PromotionManifest>& manifest() const { return m_manifest; }

    // Shows a valid cached banner, then polls, refreshing once at once; a
    // second call does nothing.
    void start();
    bool isStarted() const { return m_poll.isActive(); }

    // One poll; a poll already running makes this return at once.
    // refreshFinished() follows when a poll that ran ends.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }

    // Withdraws the banner once its promotion is no longer current.
    void expireIfNeeded();

    // A button for the banner, fitted into the size; a press opens the link
    // only while this store still shows a banner with that link.
    PromotionButton* button(const Banner& banner, const QSizeF& fitting, QWidget* parent = nullptr);

    // When the expiry timer is due, in milliseconds (-1 when not armed).
    int expiryRemainingMs() const { return m_expiry.isActive() ? m_expiry.remainingTime() : -1; }

    GuardedFetch& fetcher() { return *m_fetch; }

    // The picture checks and thumbnail: a JPEG or PNG of 1 to 4096 pixels a
    // side, oriented, at most 1400 pixels on its longest side.
    static std::optional<QImage> thumbnail(const QByteArray& bytes);
    // At most 160 user-perceived characters of alt, else the default text.
    static QString bannerText(const std::optional<QString>& alt);

Q_SIGNALS:
    void bannerChanged();
    void refreshFinished();

private:
    struct Cached
    {
        PromotionManifest manifest;
        QByteArray image;
    };

    void loadCache();
    void writeCache(const Cached& cached);
    bool show(const Cached& cached);
    void clear();
    void armExpiry();
    void onManifest(int status, const QByteArray& body);
    void endRefresh();
    void fetch(const QUrl& url, qint64 limit, std::function<void(int status, const QByteArray& body)> onAnswer);

    Config m_config;
    Clock& m_clock;
    std::optional<Banner> m_banner;
    std::optional<PromotionManifest> m_manifest;
    GuardedFetch* m_fetch;
    QTimer m_poll;
    QTimer m_expiry;
    bool m_refreshing = false;
};
