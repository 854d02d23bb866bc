#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for network tests. Each path answers
// with a canned response; every connection is closed after one response, so a
// body without Content-Length ends with the connection.
//
// With Tls::On it speaks HTTPS with a certificate for 127.0.0.1 and localhost,
// signed by a certificate authority made for this server alone (with the
// `openssl` command, in a temporary folder). Clients trust it by adding
// caCertificate() to their QSslConfiguration, or process-wide with
// trustInDefaultConfiguration().
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Tls { Off, On };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Sends "Content-Length: body.size()" unless false; contentLength
        // overrides the announced value (it may lie).
        bool announceLength = true;
        qint64 contentLength = -1;
        // After the body, keep sending filler bytes in chunks: streamBytes in
        // total, or without end when negative (until the client hangs up).
        qint64 streamBytes = 0;
        // Send the head (and body) and then nothing more, keeping the
        // connection open: a stalled server.
        bool stall = false;
        // After the body, one filler byte every trickleMs, without end: a
        // transfer that never goes idle and never finishes.
        int trickleMs = 0;

        void addHeader(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LocalHttpServer(Tls tls = Tls::Off, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Listens on 127.0.0.1 on a free port. False when it cannot (or, with
    // TLS, when the certificates could not be made).
    bool start();

    quint16 port() const { return serverPort(); }
    bool isTls() const { return m_tls == Tls::On; }

    // "http(s)://<host>:<port>" + path; host is 127.0.0.1 unless given
    // ("localhost" reaches the same server under another host name).
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

    void setRoute(const QString& path, const Response& response);
    void setJson(const QString& path, const QByteArray& json, int status = 200);
    void setRedirect(const QString& path, const QUrl& to, int status = 302);
    void removeRoute(const QString& path);

    // Requests seen, in order; hits() counts those for one path.
    QList<Request> requests() const { return m_requests; }
    int hits(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Connections still open (a client that aborted has gone).
    int openConnections() const { return m_open; }

    // Serves the next connection to `listener` without running the event
    // loop: reads one request, sends `answer` as it is, stops sending, and
    // returns once the client has closed its end, that is once Qt's network
    // thread has read the whole answer and its end. Every report about that
    // reply is then waiting in this thread's queue, none handled yet. False
    // when the client does not come or does not hang up within timeoutMs.
    static bool serveInOneGo(QTcpServer& listener, const QByteArray& answer, int timeoutMs);
    // Answers every request to `listener` with `bytes` as they are (no HTTP
    // at all, if so) and hangs up; from the event loop.
    static void answerRaw(QTcpServer& listener, const QByteArray& bytes);
    // "http://127.0.0.1:<port>" of a listener of the test's own.
    static QUrl baseUrl(const QTcpServer& listener);

    QSslCertificate caCertificate() const { return m_ca; }
    QSslConfiguration clientConfiguration() const;
    // Adds the test authority to QSslConfiguration::defaultConfiguration().
    void trustInDefaultConfiguration() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;

    bool makeCertificates();
    void onReadable(Connection* connection);
    void respond(Connection* connection, const Request& request);
    void pump(Connection* connection);

    Tls m_tls;
    QHash<QString, Response> m_routes;
    QList<Request> m_requests;
    int m_open = 0;
    std::unique_ptr<QTemporaryDir> m_certDir;
    QSslCertificate m_ca;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
