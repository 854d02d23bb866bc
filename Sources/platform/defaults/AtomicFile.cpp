#include "platform/defaults/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartialMark = QStringLiteral(".tarvo-partial-");

// Every write goes through a temporary file named after the target, hidden
// and marked as Tarvo's, so that no name a person gives a copy of their own
// ("settings.json.backup", "settings.json.old123") is ever taken for one.
QString partialTemplate(const QFileInfo& target)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + kPartialMark + QStringLiteral("XXXXXX");
}

bool failed(const QString& path, const QString& reason, QString* errorMessage)
{
    if (errorMessage)
        *errorMessage = QStringLiteral("Could not write %1: %2").arg(path, reason);
    return false;
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    // The file a link points at is the one replaced, as an editor would.
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
    QTemporaryFile file(partialTemplate(target));
    // Made readable by its owner alone.
    if (!file.open())
        return failed(path, file.errorString(), errorMessage);
    // The replacement keeps the old file's mode. Written straight to the
    // descriptor, so that a short write (a full disk) is seen here.
    struct stat old {};
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0)
        ::fchmod(file.handle(), old.st_mode & 07777);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed(path, QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)), errorMessage);
        done += n;
    }
    if (::fsync(file.handle()) != 0)
        return failed(path, QString::fromLocal8Bit(std::strerror(errno)), errorMessage);
    // On failure the temporary file goes with `file` and the old file stays.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return failed(path, QString::fromLocal8Bit(std::strerror(errno)), errorMessage);
    file.setAutoRemove(false);
    return true;
}

bool AtomicFile::isLeftover(const QString& path, const QString& name)
{
    static const QString digits = QStringLiteral("[A-Za-z0-9]{6}");
    const QRegularExpression temporary(QStringLiteral("^\\.") + QRegularExpression::escape(QFileInfo(path).fileName())
                                       + QRegularExpression::escape(kPartialMark) + digits + QStringLiteral("$"));
    return temporary.match(name).hasMatch();
}

int AtomicFile::removeLeftovers(const QString& path, const QDateTime& before)
{
    const QFileInfo target(path);
    int removed = 0;
    const QFileInfoList siblings = QDir(target.absolutePath())
                                       .entryInfoList({QStringLiteral(".") + target.fileName() + kPartialMark + '*'},
                                                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& sibling : siblings) {
        if (!isLeftover(path, sibling.fileName()) || sibling.isSymLink() || sibling.lastModified().toUTC() >= before)
            continue;
        if (QFile::remove(sibling.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

int AtomicFile::removeLeftovers(const QString& path)
{
    return removeLeftovers(path, QDateTime::currentDateTimeUtc().addSecs(-60));
}
