#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The one way the online services download anything. Everything received is
// untrusted: every address a redirect leads to, and the final one, must pass
// the caller's test before any byte of its body is read; bodies are capped
// while they stream in; nothing is cached, no cookie is kept or sent, no
// credentials are ever offered and TLS errors are never ignored.
class GuardedFetch : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Largest body accepted; one byte more aborts the transfer.
        qint64 limit = 0;
        // Every redirect hop and the final address must pass this.
        std::function<bool(const QUrl&)> acceptAddress;
        // Idle time-out of the transfer and the limit on the whole fetch.
        int transferTimeoutMs = 60000;
        int totalTimeoutMs = 20000;
    };

    enum class Failure {
        None,
        Transport, // no answer: offline, refused, TLS, time-out, read error
        BadServerResponse, // not HTTP, or an address that failed the test
        TooLarge, // announced or streamed body above the limit
    };

    struct Result
    {
        Failure failure = Failure::None;
        int status = 0; // the HTTP status when failure is None
        QByteArray body; // read only for status 200
        QUrl finalUrl;

        bool ok() const { return failure == Failure::None; }
    };

    using Callback = std::function<void(const Result&)>;

    explicit GuardedFetch(QObject* parent = nullptr);
    ~GuardedFetch() override;

    // For tests that speak TLS to a local server with its own authority.
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }

    // A plain GET without extra headers; `done` runs once, later, on this
    // thread, unless this object is destroyed first.
    void get(const QUrl& url, const Options& options, Callback done);

    int inFlight() const { return m_inFlight; }

    // Loads the TLS library and the default TLS settings on the thread pool.
    // The first request of the process otherwise does it on the calling
    // thread (plugins found and opened, OpenSSL initialised); started early,
    // it is done by the time the services ask for anything.
    static void loadTlsAhead();

private:
    QNetworkAccessManager* m_manager;
    std::optional<QSslConfiguration> m_ssl;
    int m_inFlight = 0;
};
