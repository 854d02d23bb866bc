#include "Tarvo/App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <cerrno>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kRequest = QByteArrayLiteral("launch ");
const QByteArray kAnswer = QByteArrayLiteral("done ");
const QByteArray kShownOn = QByteArrayLiteral("on ");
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

// `text` as a line's end, cut to `bytes`.
QByteArray oneLine(QString text, qsizetype bytes)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.toUtf8().left(bytes);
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

bool SingleInstance::claim(const QStringList& switches, const Waiting& stillStarting)
{
    m_answer.reset();
    m_shownOn.clear();
    if (m_name.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(m_name + QStringLiteral(".lock"));
    // Held for the life of the process; only a holder that died leaves it
    // stale, which QLockFile sees by its process id.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer patience(askForMs);
    bool told = false;
    for (;;) {
        if (m_lock->tryLock(0))
            return true;
        if (m_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here at all: run alone.
            m_lock.reset();
            return true;
        }
        if (askRunningInstance(switches))
            return false;
        // No socket yet: the holder is starting (waited for), or it died
        // (its lock is stale, and the next try takes it).
        if (holderAlive() && !told && patience.hasExpired() && stillStarting) {
            told = true;
            stillStarting();
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::holderAlive() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock file being written just now counts as a living holder.
    if (!m_lock->getLockInfo(&pid, &host, &application) || pid <= 0)
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QByteArray SingleInstance::request(const QStringList& switches)
{
    return kRequest + QJsonDocument(QJsonArray::fromStringList(switches)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> SingleInstance::parseRequest(const QByteArray& line)
{
    if (!line.startsWith(kRequest) || !line.endsWith('\n'))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(kRequest.size()));
    if (!document.isArray())
        return std::nullopt;
    QStringList switches;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        switches.append(value.toString());
    }
    return switches;
}

// True once the holder has answered, or has the switches and keeps the
// caller waiting past answerWithinMs. A holder hangs up without an answer
// only before it takes the switches in hand (too many callers at once, a
// request it cannot read), so asking again then never does anything twice.
bool SingleInstance::askRunningInstance(const QStringList& switches)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    const QByteArray line = request(switches);
    if (line.size() > maxLineBytes)
        return true;
    socket.write(line);
    const bool sent = socket.waitForBytesWritten(kConnectMs) || socket.bytesToWrite() == 0;
    if (!sent)
        return false;
    socket.setReadBufferSize(maxLineBytes);
    const QDeadlineTimer deadline(answerWithinMs);
    while (!socket.canReadLine() && socket.bytesAvailable() < maxLineBytes && !deadline.hasExpired()
           && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    while (!m_answer && socket.canReadLine()) {
        const QByteArray heard = socket.readLine(maxLineBytes + 1);
        if (!heard.endsWith('\n'))
            break;
        if (heard.startsWith(kShownOn))
            m_shownOn = QString::fromUtf8(heard.mid(kShownOn.size()).chopped(1));
        else if (heard.startsWith(kAnswer))
            m_answer = QString::fromUtf8(heard.mid(kAnswer.size()).chopped(1));
        // The answer may follow the display line a moment later.
        while (!m_answer && !socket.canReadLine() && !deadline.hasExpired()
               && socket.state() == QLocalSocket::ConnectedState)
            socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    const bool dropped = !m_answer && socket.state() != QLocalSocket::ConnectedState;
    socket.abort();
    return !dropped;
}

bool SingleInstance::listen()
{
    if (!m_lock || m_server)
        return m_server != nullptr;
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
        // Beyond the cap, or from another user (the folder and the socket are
        // this user's alone, but the peer's own word is what counts).
        if (m_connections >= maxConnections || !fromThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

bool SingleInstance::fromThisUser(QLocalSocket* socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

void SingleInstance::serve(QLocalSocket* socket)
{
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Qt reads no more than this from the peer; whatever it sends beyond
    // waits in the system's buffer, which is the peer's to fill.
    socket->setReadBufferSize(maxLineBytes);
    // A caller says its one line at once; one that stays silent (or never
    // ends its line) is dropped, and so is one whose answer never comes.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start(idleConnectionMs);
    auto heard = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle, heard] {
        if (*heard)
            return;
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= maxLineBytes) {
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        *heard = true;
        const std::optional<QStringList> switches = parseRequest(socket->readLine(maxLineBytes + 1));
        if (!switches || !m_handler) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        idle->start(answerWithinMs);
        QPointer<QLocalSocket> caller(socket);
        if (!m_display.isEmpty())
            socket->write(kShownOn + oneLine(m_display, maxLineBytes - kShownOn.size() - 1) + '\n');
        m_handler(*switches, [caller](const QString& text) {
            if (!caller || caller->state() != QLocalSocket::ConnectedState)
                return;
            caller->write(kAnswer + oneLine(text, maxLineBytes - kAnswer.size() - 1) + '\n');
            caller->disconnectFromServer();
        });
    });
}
