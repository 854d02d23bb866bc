#include "platform/defaults/DefaultsStore.h"

#include "platform/defaults/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's identity and last change: every write replaces the file by a
// rename, so a new inode or time means someone else wrote it.
QByteArray fileStamp(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':'
        + QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

} // namespace

DefaultsStore::DefaultsStore(QString filePath) : m_filePath(std::move(filePath))
{
    load();
}

DefaultsStore::~DefaultsStore()
{
    if (!m_writer)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The writer empties the queue before it ends.
    m_writer->wait();
    delete m_writer;
}

QString DefaultsStore::standardPath(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarvo/") + name
        + QStringLiteral(".json");
}

// The file's bytes when it is a regular file of at most `limit` bytes
// (reached through a link or not); no value for anything else: a device, a
// pipe or a socket is never read from, so nothing here waits or reads
// without end. `missing` tells a file that is not there at all.
std::optional<QByteArray> DefaultsStore::readBounded(const QString& path, qint64 limit, bool* missing)
{
    *missing = false;
    // Non-blocking: opening a pipe with no writer would otherwise wait for one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return std::nullopt;
    }
    struct stat info {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        QByteArray read(qsizetype(std::min<qint64>(info.st_size, limit) + 1), Qt::Uninitialized);
        qsizetype total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, read.data() + total, size_t(read.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    bytes = read.left(total);
                break;
            }
            total += n;
            if (total == read.size()) {
                // Grown since fstat: read on, up to the limit and one byte.
                if (total > limit)
                    break;
                read.resize(qsizetype(std::min<qint64>(limit + 1, read.size() * 2)));
            }
        }
    }
    ::close(fd);
    return bytes;
}

void DefaultsStore::load()
{
    AtomicFile::removeLeftovers(m_filePath);
    bool missing = false;
    const std::optional<QByteArray> bytes = readBounded(m_filePath, maxFileBytes, &missing);
    if (missing)
        return;
    if (!bytes) {
        // Present but unreadable (permissions), too large for any real
        // record, or not a file at all: start empty, and never replace what
        // we could not read.
        m_unreadableOnDisk = m_loadedUnreadable = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_unreadableOnDisk = m_loadedUnreadable = true;
        return;
    }
    m_values = document.object();
    m_written = true;
    m_writtenBytes = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    m_fileStamp = fileStamp(m_filePath);
}

std::optional<QJsonValue> DefaultsStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> DefaultsStore::data(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString().toUtf8();
}

bool DefaultsStore::setValue(const QString& key, const QJsonValue& value, QString* errorMessage)
{
    QJsonObject values = m_values;
    values.insert(key, value);
    if (!writeAndWait(values, errorMessage))
        return false;
    m_values = values;
    return true;
}

std::optional<QString> DefaultsStore::decodedText(const QString& key, const QByteArray& bytes, QString* errorMessage)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (!decoder.hasError())
        return text;
    if (errorMessage)
        *errorMessage = QStringLiteral("The value for \"%1\" is not UTF-8 text.").arg(key);
    return std::nullopt;
}

bool DefaultsStore::setData(const QString& key, const QByteArray& bytes, QString* errorMessage)
{
    const auto text = decodedText(key, bytes, errorMessage);
    return text && setValue(key, *text, errorMessage);
}

bool DefaultsStore::setDataLater(const QString& key, const QByteArray& bytes, WriteDone done, QString* errorMessage)
{
    const auto text = decodedText(key, bytes, errorMessage);
    if (!text)
        return false;
    m_values.insert(key, *text);
    queue(m_values, std::move(done));
    return true;
}

bool DefaultsStore::remove(const QString& key, QString* errorMessage)
{
    if (!m_values.contains(key))
        return true;
    QJsonObject values = m_values;
    values.remove(key);
    if (!writeAndWait(values, errorMessage))
        return false;
    m_values = values;
    return true;
}

bool DefaultsStore::finishWrites(QString* errorMessage)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_doneNumber >= m_queuedNumber; });
    if (!m_lastWritten && errorMessage)
        *errorMessage = m_lastError;
    return m_lastWritten;
}

quint64 DefaultsStore::queue(const QJsonObject& values, WriteDone done)
{
    // Encoded here: the writer never sees m_values.
    Write write{ QJsonDocument(values).toJson(QJsonDocument::Indented), std::move(done), 0 };
    quint64 number = 0;
    {
        const std::lock_guard lock(m_mutex);
        number = write.number = ++m_queuedNumber;
        // A write still waiting is dropped: this one holds all it held.
        m_waiting = std::move(write);
        if (!m_writer) {
            m_writer = QThread::create([this] { runWriter(); });
            m_writer->setObjectName(QStringLiteral("defaults writer"));
            m_writer->start();
        }
    }
    m_wake.notify_one();
    return number;
}

bool DefaultsStore::writeAndWait(const QJsonObject& values, QString* errorMessage)
{
    const quint64 number = queue(values, {});
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_doneNumber >= number; });
    // Nothing can be queued behind it while this thread waits, so the last
    // write done is this one.
    if (!m_lastWritten && errorMessage)
        *errorMessage = m_lastError;
    return m_lastWritten;
}

void DefaultsStore::runWriter()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_waiting.has_value() || m_stopping; });
        if (!m_waiting)
            return;
        Write write = std::move(*m_waiting);
        m_waiting.reset();
        lock.unlock();
        QString error;
        const bool written = writeFile(write.bytes, &error);
        if (write.done)
            write.done(written, error);
        lock.lock();
        m_doneNumber = write.number;
        m_lastWritten = written;
        m_lastError = error;
        m_finished.notify_all();
    }
}

bool DefaultsStore::setAsideUnreadable(QString* errorMessage)
{
    // Keep the bytes we could not read under a name of their own; never
    // replace an earlier set-aside copy.
    QString target = m_filePath + QStringLiteral(".unreadable");
    struct stat existing {};
    for (int n = 2; ::lstat(QFile::encodeName(target).constData(), &existing) == 0; ++n)
        target = m_filePath + QStringLiteral(".unreadable.%1").arg(n);
    // rename(2) itself, never a copy: the file may be a pipe or a device,
    // which a copy would wait on or read without end.
    if (::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(target).constData()) != 0) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not move the unreadable file %1 aside.").arg(m_filePath);
        return false;
    }
    m_unreadableOnDisk = false;
    SetAside told;
    {
        const std::lock_guard lock(m_mutex);
        told = m_setAside;
    }
    if (told)
        told(target);
    return true;
}

void DefaultsStore::setSetAsideHandler(SetAside handler)
{
    const std::lock_guard lock(m_mutex);
    m_setAside = std::move(handler);
}

bool DefaultsStore::writeFile(const QByteArray& bytes, QString* errorMessage)
{
    // The file (still there) already holds exactly this.
    if (!m_unreadableOnDisk && m_written && bytes == m_writtenBytes && !m_fileStamp.isEmpty()
        && fileStamp(m_filePath) == m_fileStamp)
        return true;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not create the folder %1.").arg(info.absolutePath());
        return false;
    }
    struct stat present {};
    if (m_unreadableOnDisk && ::lstat(QFile::encodeName(m_filePath).constData(), &present) == 0
        && !setAsideUnreadable(errorMessage))
        return false;

    m_written = AtomicFile::write(m_filePath, bytes, errorMessage);
    m_writtenBytes = m_written ? bytes : QByteArray();
    m_fileStamp = m_written ? fileStamp(m_filePath) : QByteArray();
    return m_written;
}
