/*
 * Polls a JSON manifest, downloads the picture it names and keeps the resulting banner, with a
 * cache file that lets start() show it before the network answers. refresh() fetches the manifest,
 * onManifest() decides what it means, a second fetch brings the picture, show() installs it and
 * writeCache() stores it. Every path through that chain must reach endRefresh(), or m_refreshing
 * stays set and later polls do nothing. Failed answers keep the present banner, while clear()
 * drops the banner, its manifest, the expiry timer and the cache file together.
 */
#include "Tarvo/Services/PromotionStore.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/GuardedFetch.h"
#include "Tarvo/Services/PromotionButton.h"
#include "core/Clock.h"
#include "core/LogCategories.h"
#include "platform/defaults/AtomicFile.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace {

// A day is 86,400,000 ms, which fits the int a QTimer takes; 30 days, 2,592,000,000 ms, would
// overflow it.
constexpr int kMaxTimerMs = 24 * 3600 * 1000;

} // namespace

PromotionStore::Config PromotionStore::defaultConfig()
{
    Config config;
    config.endpoint = AppConfig::marketingURL();
    // setPath() replaces whatever path the marketing address had, rather than adding to it.
    config.endpoint.setPath(QStringLiteral("/promotion.json"));
    config.cacheFile = AppConfig::cachesDirectory() + QStringLiteral("/promotion.json");
    config.acceptAddress = [](const QUrl& url) { return PromotionManifest::isHTTPS(url); };
    return config;
}

PromotionStore::PromotionStore(Clock& clock, QObject* parent)
    : PromotionStore(defaultConfig(), clock, parent)
{
}

PromotionStore::PromotionStore(Config config, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_clock(clock)
    , m_fetch(new GuardedFetch(this))
{
    m_poll.setInterval(m_config.pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &PromotionStore::refresh);
    m_expiry.setSingleShot(true);
    // Qt's coarse timers may be 5 percent off, which is over an hour on a wait of a day.
    m_expiry.setTimerType(Qt::PreciseTimer);
    connect(&m_expiry, &QTimer::timeout, this, [this] {
        expireIfNeeded();
        // A timer cannot wait longer than a day, and the wall clock may have
        // moved against it: look again until the promotion has gone.
        if (m_manifest)
            armExpiry();
    });
}

PromotionStore::~PromotionStore() = default;

void PromotionStore::start()
{
    if (m_poll.isActive())
        return;
    // The cache goes first so that onManifest() has something to compare with: an unchanged
    // manifest then needs no new picture download.
    loadCache();
    m_poll.start();
    refresh();
}

// Folds every kind of failure into status -1 with an empty body, so callers test one number. The
// callbacks can hold a bare `this` because m_fetch is a child of this object and runs no callback
// once destroyed.
void PromotionStore::fetch(const QUrl& url, qint64 limit, std::function<void(int, const QByteArray&)> onAnswer)
{
    GuardedFetch::Options options;
    options.limit = limit;
    options.acceptAddress = m_config.acceptAddress;
    options.transferTimeoutMs = m_config.requestTimeoutMs;
    options.totalTimeoutMs = m_config.resourceTimeoutMs;
    m_fetch->get(url, options, [onAnswer = std::move(onAnswer)](const GuardedFetch::Result& result) {
        if (result.ok())
            onAnswer(result.status, result.body);
        else
            onAnswer(-1, {});
    });
}

void PromotionStore::refresh()
{
    // One refresh at a time: a poll that comes due while a download is still running is skipped,
    // not queued.
    if (m_refreshing)
        return;
    m_refreshing = true;
    fetch(m_config.endpoint, manifestLimit, [this](int status, const QByteArray& body) { onManifest(status, body); });
}

void PromotionStore::onManifest(int status, const QByteArray& body)
{
    if (status < 0) {
        endRefresh();
        return;
    }
    // These answers say that there is no promotion, so the banner is withdrawn. Other statuses,
    // such as 500, and bodies that do not decode leave it in place.
    if (status == 204 || status == 404 || status == 410) {
        clear();
        endRefresh();
        return;
    }
    if (status != 200) {
        endRefresh();
        return;
    }
    const std::optional<PromotionManifest> manifest = PromotionManifest::decode(body, PromotionManifest::DateForm::iso8601);
    if (!manifest) {
        endRefresh();
        return;
    }
    const QDateTime now = m_clock.now();
    // An expiry equal to the present moment already counts as past.
    if (!manifest->active || (manifest->expiresAt && *manifest->expiresAt <= now)) {
        clear();
        endRefresh();
        return;
    }
    // A manifest that is not current for another reason leaves the present banner alone, and one
    // equal to the manifest on show saves the picture download.
    if (!manifest->isCurrent(now) || (m_manifest && *m_manifest == *manifest)) {
        endRefresh();
        return;
    }
    // The manifest is copied into the callback because the local one is gone when the picture
    // arrives. Until then the old banner stays, and a picture that show() rejects is not cached.
    fetch(*manifest->image, pictureLimit, [this, manifest = *manifest](int pictureStatus, const QByteArray& picture) {
        if (pictureStatus == 200) {
            const Cached cached{ manifest, picture };
            if (show(cached))
                writeCache(cached);
        }
        endRefresh();
    });
}

void PromotionStore::endRefresh()
{
    // Cleared before the signal, so a slot connected to refreshFinished() can call refresh() again
    // at once.
    m_refreshing = false;
    Q_EMIT refreshFinished();
}

// Returns nothing unless the bytes are a JPEG or PNG of acceptable size that decodes fully. The
// format is judged from the content, and the orientation stored in the picture is applied while
// reading.
std::optional<QImage> PromotionStore::thumbnail(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png")
        return std::nullopt;
    // The header's size, before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > maxPictureSide
        || size.height() > maxPictureSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Larger pictures shrink until the longer side equals thumbnailSide; smaller ones are not
    // enlarged.
    if (qMax(image.width(), image.height()) > thumbnailSide)
        image = image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString PromotionStore::bannerText(const std::optional<QString>& alt)
{
    if (!alt || alt->isEmpty())
        return QStringLiteral("Explore another product from Tarvo");
    // Characters as the reader sees them: an emoji or an accented letter
    // counts once and is never cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *alt);
    int count = 0;
    qsizetype position = 0;
    while (count < altLength) {
        const qsizetype next = finder.toNextBoundary();
        // The text ended before the limit was reached, so it is returned whole; otherwise
        // `position` marks the end of the last character that fits.
        if (next < 0)
            return *alt;
        position = next;
        ++count;
    }
    return alt->left(position);
}

bool PromotionStore::show(const Cached& cached)
{
    // Checked again here because time has passed since the manifest was judged: a download took a
    // while, or the cache was written in an earlier run. Nothing is changed until both this and
    // the picture have passed.
    if (!cached.manifest.isCurrent(m_clock.now()))
        return false;
    std::optional<QImage> image = thumbnail(cached.image);
    if (!image)
        return false;
    m_manifest = cached.manifest;
    m_banner = Banner{ std::move(*image), *cached.manifest.link, bannerText(cached.manifest.alt) };
    Q_EMIT bannerChanged();
    armExpiry();
    return true;
}

void PromotionStore::armExpiry()
{
    m_expiry.stop();
    if (!m_manifest || !m_manifest->expiresAt)
        return;
    // An expiry already past gives 0 and fires on the next pass of the event loop. One 30 days
    // away waits a day, after which the timer's slot arms it again.
    const qint64 remaining = m_clock.now().msecsTo(*m_manifest->expiresAt);
    m_expiry.start(int(qBound<qint64>(0, remaining, qint64(kMaxTimerMs))));
}

void PromotionStore::clear()
{
    m_expiry.stop();
    m_manifest.reset();
    if (m_banner) {
        // Reset before the signal, so listeners that ask for the banner find none. The signal is
        // left out when no banner was on show.
        m_banner.reset();
        Q_EMIT bannerChanged();
    }
    // Removed even when nothing was shown, or the next start would bring the withdrawn promotion
    // back.
    QFile::remove(m_config.cacheFile);
}

void PromotionStore::expireIfNeeded()
{
    if (m_manifest && !m_manifest->isCurrent(m_clock.now()))
        clear();
}

void PromotionStore::loadCache()
{
    QFile file(m_config.cacheFile);
    // The size is checked before anything is read.
    if (!file.exists() || file.size() > cacheFileLimit || !file.open(QIODevice::ReadOnly))
        return;
    // Asking for one byte above the limit reveals a file that grew after its size was checked.
    const QByteArray bytes = file.read(cacheFileLimit + 1);
    if (bytes.size() > cacheFileLimit)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    const QJsonValue manifestValue = object.value(QStringLiteral("manifest"));
    const QJsonValue imageValue = object.value(QStringLiteral("image"));
    if (!manifestValue.isObject() || !imageValue.isString())
        return;
    // Dates in the cache are in seconds since 2001, unlike the ISO 8601 dates of the server's
    // manifest; this form must match the one in writeCache().
    const std::optional<PromotionManifest> manifest
        = PromotionManifest::fromJson(manifestValue.toObject(), PromotionManifest::DateForm::secondsSince2001);
    if (!manifest)
        return;
    // Aborting on errors rejects a damaged picture, where the default decoding would skip the bad
    // characters and carry on.
    const auto picture = QByteArray::fromBase64Encoding(imageValue.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!picture)
        return;
    show(Cached{ *manifest, *picture });
}

void PromotionStore::writeCache(const Cached& cached)
{
    // A failed write keeps the previous cache; the promotion is fetched again.
    const QString folder = QFileInfo(m_config.cacheFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcServices) << "Could not make the promotion cache's folder" << folder;
        return;
    }
    QJsonObject object;
    object.insert(QStringLiteral("manifest"), cached.manifest.toJson(PromotionManifest::DateForm::secondsSince2001));
    // The bytes are stored as downloaded, not as the thumbnail, so a cached picture goes through
    // the checks in thumbnail() again when loaded.
    object.insert(QStringLiteral("image"), QString::fromLatin1(cached.image.toBase64()));
    QString error;
    if (!AtomicFile::write(m_config.cacheFile, QJsonDocument(object).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcServices) << "Could not write the promotion cache" << m_config.cacheFile << error;
}

PromotionButton* PromotionStore::button(const Banner& banner, const QSizeF& fitting, QWidget* parent)
{
    // The button may outlive the store, so it holds a pointer that becomes null when the store is
    // destroyed, and its own copy of the link.
    QPointer<PromotionStore> store(this);
    const QUrl link = banner.link;
    return new PromotionButton(banner, fitting, [store, link] {
        if (!store)
            return;
        // Expiry is checked at the click itself, since the timer may not have fired yet.
        store->expireIfNeeded();
        // A button left over from an expired or replaced promotion opens nothing.
        if (store->banner() && store->banner()->link == link)
            QDesktopServices::openUrl(link);
    }, parent);
}
