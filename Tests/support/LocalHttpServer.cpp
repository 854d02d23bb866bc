/*
 * Answers HTTP or HTTPS requests on the loopback address from a table of canned responses, all
 * driven by socket signals on the event loop. An accepted socket gets a Connection record; its
 * incoming bytes are gathered until the request head is complete, then the request is logged, its
 * path looked up and the response queued. Filler data and the final hang-up are paced by the
 * socket reporting bytes written, not by a loop. Certificates are made once per process, before a
 * TLS server starts to listen. The static functions at the end work on a listener supplied by the
 * caller and use neither the routes nor the log.
 */
#include "LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace {

// Both the size of one filler write and the backlog above which pump() waits, so filler alone
// leaves at most two chunks (32 KiB) queued in the socket.
constexpr qint64 kChunk = 16 * 1024;
// An endless body still ends somewhere, in case a client under test never
// hangs up.
constexpr qint64 kEndlessCap = 256ll * 1024 * 1024;

// A status outside the table still gets a word, so the status line keeps its three parts: 418 is
// sent as "418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Runs one command in `dir`, so the callers can use bare file names. A program that cannot start,
// takes over 30 seconds, crashes or exits with a nonzero code counts as a failure.
bool runOpenssl(const QString& dir, const QStringList& arguments)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(openssl, arguments);
    if (!process.waitForFinished(30000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One authority and one server certificate per test process, shared by every
// TLS server so that a client trusting one trusts them all.
struct Certificates
{
    // Set last, once the key has parsed; while it is false the other fields may be empty or only
    // partly filled.
    bool ok = false;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey key;
};

const Certificates& certificates()
{
    // The static initializer runs once, so a failure is remembered too and later calls do not try
    // again. The temporary folder goes when the lambda returns; what is needed later has been read
    // into memory by then.
    static const Certificates made = [] {
        Certificates result;
        QTemporaryDir dir;
        if (!dir.isValid())
            return result;
        const QString d = dir.path();
        // Shared by both key-making commands. Without -nodes openssl would ask for a passphrase to
        // encrypt the key, and nobody is there to type one.
        const QStringList ec = { QStringLiteral("-newkey"), QStringLiteral("ec"),
                                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                 QStringLiteral("-nodes") };
        QFile ext(d + QStringLiteral("/ext.cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            return result;
        // The two names match the hosts that url() is meant for: an address must be listed as IP
        // and a name as DNS for a client's host check to accept it.
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        // Three steps, each using files from the one before: a self-signed authority, a server key
        // with its signing request, and the authority's signature on that request. The && chain
        // stops at the first failure. The authority is valid for a day longer than the certificate
        // it signs.
        const bool ran = runOpenssl(d, QStringList{ QStringLiteral("req"), QStringLiteral("-x509") } + ec
                                            + QStringList{ QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                                           QStringLiteral("-out"), QStringLiteral("ca.crt"),
                                                           QStringLiteral("-days"), QStringLiteral("3"),
                                                           QStringLiteral("-subj"), QStringLiteral("/CN=Local test authority"),
                                                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                                           QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") })
            && runOpenssl(d, QStringList{ QStringLiteral("req") } + ec
                                 + QStringList{ QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                                QStringLiteral("-out"), QStringLiteral("server.csr"),
                                                QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1") })
            && runOpenssl(d, { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                               QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                               QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
                               QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf") });
        if (!ran)
            return result;
        const auto cas = QSslCertificate::fromPath(d + QStringLiteral("/ca.crt"));
        const auto servers = QSslCertificate::fromPath(d + QStringLiteral("/server.crt"));
        QFile keyFile(d + QStringLiteral("/server.key"));
        if (cas.isEmpty() || servers.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            return result;
        result.ca = cas.first();
        result.server = servers.first();
        // The algorithm must agree with the EC key requested above; with another one the key would
        // not parse and would stay null.
        result.key = QSslKey(keyFile.readAll(), QSsl::Ec);
        result.ok = !result.key.isNull();
        return result;
    }();
    return made;
}

} // namespace

struct LocalHttpServer::Connection
{
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    // Set when the head is complete. Later bytes are still read but start no second response.
    bool answered = false;
    qint64 toStream = 0; // negative: endless
    // Filler bytes queued so far; the body is not counted.
    qint64 streamed = 0;
    // Stays false for stalled and trickling responses, so that pump() does not hang up when their
    // bytes have gone out.
    bool closeWhenDrained = false;
};

LocalHttpServer::LocalHttpServer(Tls tls, QObject* parent)
    : QTcpServer(parent)
    , m_tls(tls)
{
}

LocalHttpServer::~LocalHttpServer()
{
    // Close the connections while this object is still whole: their handlers
    // use it.
    const auto sockets = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket* socket : sockets) {
        // This removes the handlers that have the server as receiver, so m_open is not touched
        // during the deletion. The destroyed handler has no such receiver and still runs, freeing
        // the Connection.
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
    }
    close();
}

bool LocalHttpServer::start()
{
    // Certificates come first, so that no client can connect before there is one to present. Port
    // 0 below lets the system pick a free port, which url() then reads back.
    if (m_tls == Tls::On && !makeCertificates())
        return false;
    return listen(QHostAddress::LocalHost, 0);
}

bool LocalHttpServer::makeCertificates()
{
    const Certificates& c = certificates();
    if (!c.ok || !QSslSocket::supportsSsl())
        return false;
    m_ca = c.ca;
    m_certificate = c.server;
    m_key = c.key;
    return true;
}

QUrl LocalHttpServer::url(const QString& path, const QString& host) const
{
    QUrl u;
    u.setScheme(m_tls == Tls::On ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(host);
    u.setPort(port());
    // Adds a missing leading slash: "data" becomes "/data". Routes get no such help, so their keys
    // must be written with the slash.
    u.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    return u;
}

void LocalHttpServer::setRoute(const QString& path, const Response& response)
{
    // Replaces an earlier response for the same path. The table is consulted when a request
    // arrives, so a change affects later requests but not a response already under way.
    m_routes.insert(path, response);
}

void LocalHttpServer::setJson(const QString& path, const QByteArray& json, int status)
{
    Response r;
    r.status = status;
    r.addHeader("Content-Type", "application/json");
    r.body = json;
    setRoute(path, r);
}

void LocalHttpServer::setRedirect(const QString& path, const QUrl& to, int status)
{
    Response r;
    r.status = status;
    r.addHeader("Location", to.toEncoded());
    setRoute(path, r);
}

void LocalHttpServer::removeRoute(const QString& path)
{
    m_routes.remove(path);
}

int LocalHttpServer::hits(const QString& path) const
{
    int count = 0;
    for (const Request& r : m_requests) {
        // Compares without the query, so "/a?x=1" counts for "/a". Requests that were answered
        // with 404 count too, since they are logged before the lookup.
        const QByteArray p = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        if (QString::fromLatin1(p) == path)
            ++count;
    }
    return count;
}

QSslConfiguration LocalHttpServer::clientConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(m_ca);
    return config;
}

void LocalHttpServer::trustInDefaultConfiguration() const
{
    if (m_ca.isNull())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The TLS servers of a process share one authority, so without this check each further call
    // would add the same certificate again.
    if (!config.caCertificates().contains(m_ca)) {
        config.addCaCertificate(m_ca);
        QSslConfiguration::setDefaultConfiguration(config);
    }
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_tls == Tls::On) {
        auto* ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(m_certificate);
        ssl->setPrivateKey(m_key);
        // The server asks the client for no certificate; checking the server's is the client's
        // part. These settings must precede startServerEncryption(), which begins the handshake
        // with them.
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    auto* connection = new Connection;
    connection->socket = socket;
    ++m_open;
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadable(connection); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { pump(connection); });
    // Runs inside one of the socket's own signals, so the socket may only be deleted later, from
    // the event loop.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --m_open;
        socket->deleteLater();
    });
    // The Connection is freed with its socket, not on disconnection, because the handlers above
    // hold a plain pointer to it for as long as the socket lives.
    connect(socket, &QObject::destroyed, [connection] { delete connection; });
}

void LocalHttpServer::onReadable(Connection* connection)
{
    connection->buffer += connection->socket->readAll();
    if (connection->answered)
        return;
    // A head may arrive in several pieces, so nothing is parsed until its closing blank line is
    // there. A request body is not waited for.
    const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Only the first colon splits, so "Host: localhost:8080" keeps "localhost:8080" as its
        // value. Lines without a name are skipped, and a repeated header keeps its last value.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    connection->answered = true;
    m_requests.append(request);
    respond(connection, request);
}

void LocalHttpServer::respond(Connection* connection, const Request& request)
{
    QByteArray path = request.target;
    if (const qsizetype q = path.indexOf('?'); q >= 0)
        path.truncate(q);
    Response r;
    if (auto it = m_routes.constFind(QString::fromLatin1(path)); it != m_routes.constEnd())
        r = *it;
    else
        r.status = 404;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    if (r.announceLength && r.status != 204) {
        // An explicit contentLength wins. Otherwise a 5-byte body with 100 filler bytes announces
        // 105, while endless filler (negative) adds nothing and leaves 5.
        const qint64 length = r.contentLength >= 0 ? r.contentLength : r.body.size() + qMax<qint64>(r.streamBytes, 0);
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);
    if (request.method != "HEAD")
        connection->socket->write(r.body);
    connection->toStream = r.streamBytes;
    if (r.trickleMs > 0) {
        // The timer is a child of the socket, so the dripping ends when the socket is deleted.
        auto* drip = new QTimer(connection->socket);
        QTcpSocket* socket = connection->socket;
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        drip->start(r.trickleMs);
        return;
    }
    if (r.stall)
        return;
    // Set only after the head and body are queued. The call below usually finds them unsent, and
    // the bytesWritten signal brings pump() back to finish the job.
    connection->closeWhenDrained = true;
    pump(connection);
}

// Queues at most one chunk per call; sending it raises bytesWritten, which calls here again. With
// streamBytes 40000 the writes are 16384, 16384 and 7232, and once those have drained the
// connection is closed.
void LocalHttpServer::pump(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Keep about one chunk in flight so a client that stops reading stops us.
    if (socket->bytesToWrite() > kChunk)
        return;
    const bool endless = connection->toStream < 0;
    const qint64 remaining = endless ? kEndlessCap - connection->streamed : connection->toStream - connection->streamed;
    if (remaining > 0) {
        const qint64 n = qMin(remaining, kChunk);
        socket->write(QByteArray(n, 'x'));
        connection->streamed += n;
        return;
    }
    if (connection->closeWhenDrained && socket->bytesToWrite() == 0)
        socket->disconnectFromHost();
}

void LocalHttpServer::answerRaw(QTcpServer& listener, const QByteArray& bytes)
{
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener, bytes] {
        // One signal may stand for several waiting connections, so the queue is emptied. The reply
        // goes out on the first bytes received, whether or not the request is complete.
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes] {
                socket->readAll();
                socket->write(bytes);
                socket->disconnectFromHost();
            });
        }
    });
}

QUrl LocalHttpServer::baseUrl(const QTcpServer& listener)
{
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(QStringLiteral("127.0.0.1"));
    // The port is known only once the listener is listening, so call this afterwards.
    base.setPort(listener.serverPort());
    return base;
}

bool LocalHttpServer::serveInOneGo(QTcpServer& listener, const QByteArray& answer, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // All waits draw on one shared time budget. Each gets at least 1 ms, even when the budget is
    // used up.
    const auto remaining = [&] { return int(qMax<qint64>(deadline.remainingTime(), 1)); };
    // A connection the client opens and then leaves without a request is
    // passed over.
    std::unique_ptr<QTcpSocket> socket;
    QByteArray request;
    while (!request.contains("\r\n\r\n")) {
        if (deadline.hasExpired())
            return false;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            // Drops what a vanished client had sent, so that pieces of two connections never join
            // into one request. The new socket may be null if nobody came; the loop then checks
            // the deadline and tries again.
            request.clear();
            if (!listener.hasPendingConnections())
                listener.waitForNewConnection(remaining());
            socket.reset(listener.nextPendingConnection());
            continue;
        }
        if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(remaining()))
            request += socket->readAll();
    }
    socket->write(answer);
    // One wait may cover only part of the answer, so it repeats until Qt's buffer is empty. The
    // shutdown below bypasses that buffer and would cut off whatever was still in it.
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(remaining()))
            return false;
    }
    // Our end stops sending but stays open to see the client close its own.
    if (::shutdown(int(socket->socketDescriptor()), SHUT_WR) != 0)
        return false;
    // The client may close with a reset rather than in order; either way
    // the socket ends up unconnected.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(remaining());
    return socket->state() == QAbstractSocket::UnconnectedState;
}
