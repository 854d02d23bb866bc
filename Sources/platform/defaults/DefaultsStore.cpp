#include "platform/defaults/DefaultsStore.h"

#include "platform/defaults/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sys/stat.h>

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

QString DefaultsStore::standardPath(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarvo/") + name
        + QStringLiteral(".json");
}

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(standardPath());
    return store;
}

void DefaultsStore::load()
{
    AtomicFile::removeLeftovers(m_filePath);
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Present but unreadable (permissions): start empty, and never replace
        // what we could not read.
        m_unreadableOnDisk = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_unreadableOnDisk = true;
        return;
    }
    m_values = document.object();
    m_written = true;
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
    // The file (still there) already holds exactly this.
    if (!m_unreadableOnDisk && m_written && m_values.contains(key) && m_values.value(key) == value
        && !m_fileStamp.isEmpty() && fileStamp(m_filePath) == m_fileStamp)
        return true;
    QJsonObject values = m_values;
    values.insert(key, value);
    if (!write(values, errorMessage))
        return false;
    m_values = values;
    return true;
}

bool DefaultsStore::setData(const QString& key, const QByteArray& bytes, QString* errorMessage)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The value for \"%1\" is not UTF-8 text.").arg(key);
        return false;
    }
    return setValue(key, text, errorMessage);
}

bool DefaultsStore::remove(const QString& key, QString* errorMessage)
{
    if (!m_values.contains(key))
        return true;
    QJsonObject values = m_values;
    values.remove(key);
    if (!write(values, errorMessage))
        return false;
    m_values = values;
    return true;
}

bool DefaultsStore::setAsideUnreadable(QString* errorMessage)
{
    // Keep the bytes we could not read under a name of their own; never
    // replace an earlier set-aside copy.
    QString target = m_filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_filePath + QStringLiteral(".unreadable.%1").arg(n);
    if (!QFile::rename(m_filePath, target)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not move the unreadable file %1 aside.").arg(m_filePath);
        return false;
    }
    m_unreadableOnDisk = false;
    return true;
}

bool DefaultsStore::write(const QJsonObject& values, QString* errorMessage)
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not create the folder %1.").arg(info.absolutePath());
        return false;
    }
    if (m_unreadableOnDisk && QFileInfo::exists(m_filePath) && !setAsideUnreadable(errorMessage))
        return false;

    m_written = AtomicFile::write(m_filePath, QJsonDocument(values).toJson(QJsonDocument::Indented), errorMessage);
    m_fileStamp = m_written ? fileStamp(m_filePath) : QByteArray();
    return m_written;
}
