#include "platform/defaults/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    // Unbuffered, so that a short write (a full disk) is seen here: a buffered
    // QSaveFile commits a truncated file without reporting it.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        written = n > 0;
        done += written ? n : 0;
    }
    // Without a commit, QSaveFile drops its temporary file and the old file stays.
    if (written && file.commit())
        return true;
    if (errorMessage)
        *errorMessage = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    return false;
}

int AtomicFile::removeLeftovers(const QString& path, const QDateTime& before)
{
    const QFileInfo target(path);
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(target.fileName())
                                       + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList siblings =
        QDir(target.absolutePath()).entryInfoList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& sibling : siblings) {
        if (!temporary.match(sibling.fileName()).hasMatch() || sibling.isSymLink()
            || sibling.lastModified().toUTC() >= before)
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
