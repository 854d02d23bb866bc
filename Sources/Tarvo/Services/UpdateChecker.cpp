/*
 * Fetches a small JSON feed, on a repeating timer or on request, and keeps the release it names if
 * that is newer than the running version. start() arms the timer and runs the first check(); the
 * answer is handled in a callback, which either calls publish() or leaves m_available alone.
 * openDownload() reads that same value, so it acts on the last published release.
 */
#include "Tarvo/Services/UpdateChecker.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/GuardedFetch.h"

#include <QDesktopServices>
#include <QPointer>

UpdateChecker::Config UpdateChecker::defaultConfig()
{
    Config config;
    config.feed = feedAddress(AppConfig::marketingURL());
    config.isOfficial = [](const QUrl& url) { return TarvoRelease::isOfficial(url); };
    config.runningVersion = AppConfig::version();
    return config;
}

UpdateChecker::UpdateChecker(QObject* parent)
    : UpdateChecker(defaultConfig(), parent)
{
}

UpdateChecker::UpdateChecker(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_fetch(new GuardedFetch(this))
{
    m_timer.setInterval(m_config.checkIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::check);
}

UpdateChecker::~UpdateChecker() = default;

QUrl UpdateChecker::feedAddress(const QUrl& site)
{
    QUrl feed = site;
    QString path = feed.path();
    // An empty path gives "/update.json" and "/app" gives "/app/update.json"; without the added
    // slash the latter would become "/appupdate.json".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    feed.setPath(path + QStringLiteral("update.json"));
    return feed;
}

void UpdateChecker::start()
{
    if (m_timer.isActive())
        return;
    m_timer.start();
    check();
}

void UpdateChecker::check()
{
    GuardedFetch::Options options;
    options.limit = bodyLimit;
    options.acceptAddress = m_config.isOfficial;
    options.transferTimeoutMs = m_config.requestTimeoutMs;
    options.totalTimeoutMs = m_config.resourceTimeoutMs;
    m_fetch->get(m_config.feed, options, [this](const GuardedFetch::Result& result) {
        // Whatever happens below, tell waiters the check is over.
        struct Finished
        {
            // The destructor runs on each return from the callback, so checkFinished() comes after
            // any availableChanged() of the same check.
            UpdateChecker* checker;
            ~Finished() { Q_EMIT checker->checkFinished(); }
        } finished{ this };

        if (!result.ok())
            return;
        if (result.status == 204 || result.status == 404 || result.status == 410) {
            publish(std::nullopt); // the feed withdrew the announcement
            return;
        }
        if (result.status != 200)
            return;
        const std::optional<TarvoRelease> release = TarvoRelease::decode(result.body);
        if (!release || !m_config.isOfficial(release->url))
            return;
        // A release that is not newer clears an earlier announcement instead of leaving it
        // standing.
        if (release->isNewer(m_config.runningVersion))
            publish(release);
        else
            publish(std::nullopt);
    });
}

void UpdateChecker::openDownload() const
{
    if (m_available)
        QDesktopServices::openUrl(m_available->url);
}

void UpdateChecker::publish(const std::optional<TarvoRelease>& release)
{
    // Stored before the signal, so a slot calling available() already sees the new value.
    m_available = release;
    Q_EMIT availableChanged(m_available);
}
