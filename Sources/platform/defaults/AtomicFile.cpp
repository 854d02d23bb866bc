#include "platform/defaults/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartialMark = QStringLiteral(".tarvo-partial-");

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

// `path` with its folder as the system finds it (the folder itself may be,
// or lie behind, a link); as given when the folder is not there.
QString inRealFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), real))
        return path;
    const QString realFolder = QFile::decodeName(real);
    return (realFolder == QStringLiteral("/") ? QString() : realFolder) + QLatin1Char('/') + path.mid(slash + 1);
}

// The path itself, then each link of the chain it starts, to the file the
// last link names (which may not exist yet). A relative link counts from the
// real folder it sits in, as the system reads it. No value (and the reason)
// when the links go round in a loop or cannot be read.
std::optional<QStringList> linkChain(const QString& path, QString* reason)
{
    QStringList chain{QFileInfo(path).absoluteFilePath()};
    for (;;) {
        const QString current = inRealFolder(chain.last());
        chain.last() = current;
        const QByteArray encoded = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return chain;
        if (chain.size() > kMaxLinks) {
            *reason = QStringLiteral("the links leading to it go round in a loop (or more than %1 follow one another)")
                          .arg(kMaxLinks);
            return std::nullopt;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size()) {
            *reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENAMETOOLONG));
            return std::nullopt;
        }
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        chain.append(next.startsWith(QLatin1Char('/'))
                         ? next
                         : current.left(current.lastIndexOf(QLatin1Char('/')) + 1) + next);
    }
}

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
    // The file at the end of a chain of links is the one replaced, as an
    // editor would, and every link stays: the temporary is made beside that
    // file, so the rename replaces it and no link on the way.
    QString reason;
    const std::optional<QStringList> chain = linkChain(path, &reason);
    if (!chain)
        return failed(path, reason, errorMessage);
    const QFileInfo target(chain->last());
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
    // A write through links leaves its temporary beside the file at the end
    // of the chain (an older one beside a link on the way): each is looked at.
    QString reason;
    const QStringList places = linkChain(path, &reason).value_or(QStringList{QFileInfo(path).absoluteFilePath()});
    int removed = 0;
    for (const QString& place : places) {
        const QFileInfo target(place);
        const QFileInfoList siblings = QDir(target.absolutePath())
                                           .entryInfoList({QStringLiteral(".") + target.fileName() + kPartialMark + '*'},
                                                          QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& sibling : siblings) {
            if (!isLeftover(place, sibling.fileName()) || sibling.isSymLink()
                || sibling.lastModified().toUTC() >= before)
                continue;
            if (QFile::remove(sibling.absoluteFilePath()))
                ++removed;
        }
    }
    return removed;
}

int AtomicFile::removeLeftovers(const QString& path)
{
    return removeLeftovers(path, QDateTime::currentDateTimeUtc().addSecs(-60));
}
