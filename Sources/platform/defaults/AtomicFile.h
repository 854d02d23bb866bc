#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Replaces a whole file at once: a reader sees the old bytes or the new ones,
// never a part, and a write that fails (a full disk, a read-only folder)
// leaves the old file as it was and says so.
//
// A path that is a link, or the first of a chain of links (relative ones,
// ones through linked folders, one to a file not there yet), has the file at
// the end of the chain replaced and every link kept; links that go round in
// a loop are a failure that changes nothing.
class AtomicFile
{
public:
    AtomicFile() = delete;

    // False, with errorMessage filled, when the file was not replaced.
    static bool write(const QString& path, const QByteArray& bytes, QString* errorMessage = nullptr);

    // Removes the temporaries (".<file>.tarvo-partial-XXXXXX") a writer
    // killed mid-write left beside path, or beside the file or a link of the
    // chain of links path starts, those last touched before `before`
    // (a writer still busy keeps its own). Nothing else in the folder is
    // touched. Returns how many went.
    static int removeLeftovers(const QString& path, const QDateTime& before);
    // The same for those older than a minute.
    static int removeLeftovers(const QString& path);
    // Whether `name`, in path's folder, is such a temporary of path.
    static bool isLeftover(const QString& path, const QString& name);
};
