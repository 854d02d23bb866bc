#include "Tarvo/App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kReopen = QByteArrayLiteral("reopen\n");
constexpr int kMaxMessage = 64;
constexpr int kConnectMs = 1000;
constexpr int kRetryMs = 50;

// A folder only this user can enter, so that nobody else can put a socket
// where we look for the running instance.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// `folder`, made private to this user if it does not exist; empty when it
// exists but is someone else's or open to others (never taken over).
QString privateFolder(const QString& folder)
{
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_name(serverName.isEmpty() ? defaultServerName() : std::move(serverName))
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a next holder finds neither.
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::defaultServerName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime + QStringLiteral("/tarvo-instance");

    QString folder = privateFolder(QDir::tempPath() + QStringLiteral("/tarvo-%1").arg(::getuid()));
    if (folder.isEmpty()) {
        // Someone else made (or opened up) our folder in the shared temporary
        // folder: use one below the user's own cache folder instead.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            folder = privateFolder(cache + QStringLiteral("/tarvo-runtime"));
    }
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance");
}

bool SingleInstance::claim()
{
    if (m_name.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(m_name + QStringLiteral(".lock"));
    // Held for the life of the process; only a holder that died leaves it
    // stale, which QLockFile sees by its process id.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer deadline(askForMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return true;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here at all: run alone.
            m_lock.reset();
            return true;
        }
        if (askRunningInstance())
            return false;
        if (deadline.hasExpired()) {
            // A holder that lives but never answers: it is still the running
            // instance, so this launch steps aside all the same.
            return false;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(kReopen);
    const bool sent = socket.waitForBytesWritten(kConnectMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectMs);
    return sent;
}

bool SingleInstance::listen()
{
    // The lock is ours, so a socket file there is left over from a holder
    // that did not shut down.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(maxConnections);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A caller says its one line at once; one that stays silent is dropped.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start(idleConnectionMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine(kMaxMessage);
            if (line == kReopen)
                Q_EMIT reopenRequested();
        }
        if (socket->bytesAvailable() > kMaxMessage)
            socket->abort();
    });
}
