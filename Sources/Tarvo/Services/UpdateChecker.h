#pragma once

#include "core/TarvoRelease.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class GuardedFetch;

// Asks the maker's site once an hour whether a newer release exists and
// publishes the newest acceptable one. Any doubt (transport failure, a strange
// status, an address off the official host, an oversized or undecodable body)
// leaves the published value as it was.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QUrl feed; // "update.json" below the maker's site
        // The official-host rule, for the final address and the download address.
        std::function<bool(const QUrl&)> isOfficial;
        QString runningVersion;
        int checkIntervalMs = 3600 * 1000;
        int requestTimeoutMs = 60 * 1000;
        int resourceTimeoutMs = 15 * 1000;
    };

    static constexpr qint64 bodyLimit = 8192;

    // The feed below AppConfig::marketingURL(), TarvoRelease's rule and the
    // application's version.
    static Config defaultConfig();

    explicit UpdateChecker(QObject* parent = nullptr);
    explicit UpdateChecker(Config config, QObject* parent = nullptr);
    ~UpdateChecker() override;

    const std::optional<TarvoRelease>& available() const { return m_available; }

    // The hourly checks and one at once; a second call does nothing.
    void start();
    bool isStarted() const { return m_timer.isActive(); }

    // One check now; checkFinished() follows when it ends, whatever the outcome.
    void check();

    // Opens the published release's download address in the browser.
    void openDownload() const;

    // For tests that speak TLS to a local server.
    GuardedFetch& fetcher() { return *m_fetch; }

    // "update.json" appended as a path component to the site's address.
    static QUrl feedAddress(const QUrl& site);

Q_SIGNALS:
    // Emitted on every assignment, also of an equal value.
    void availableChanged(const std::optional<TarvoRelease>& release);
    void checkFinished();

private:
    void publish(const std::optional<TarvoRelease>& release);

    Config m_config;
    std::optional<TarvoRelease> m_available;
    QTimer m_timer;
    GuardedFetch* m_fetch;
};
