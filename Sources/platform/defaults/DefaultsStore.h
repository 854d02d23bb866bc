#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

// The application's user defaults: one JSON object in one file, one key per
// value, rewritten atomically (AtomicFile) on every change that alters it.
//
// A file that cannot be read as a JSON object counts as empty; before it is
// first replaced, it is moved aside to "<file>.unreadable" (or a numbered
// sibling), so nothing is lost. So is one larger than maxFileBytes, or one
// that is not a regular file (a device, a pipe): such a file is never read
// from, so loading never waits and never reads without end.
//
// The file is written by one writer thread of the store's own, in order; a
// write still waiting when a newer one is asked for is dropped (the newer one
// holds its values too), and a write of the bytes the file already holds is
// skipped. A write that waits (setValue, setData, remove) fails without
// changing the value in memory; one that does not wait (setDataLater) changes
// it at once and reports later. The store itself is used from one thread.
class DefaultsStore
{
public:
    // Called on the writer thread once a write is done: whether the file holds
    // it, and why not.
    using WriteDone = std::function<void(bool written, const QString& errorMessage)>;
    // Called on the writer thread once the unreadable file has been moved
    // aside: where it is kept now.
    using SetAside = std::function<void(const QString& keptAs)>;

    // The store in "<file path>"; nothing is written until the first change.
    explicit DefaultsStore(QString filePath);
    // Waits for the writes still queued.
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // Far beyond any real settings file (a few kilobytes).
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // "$XDG_CONFIG_HOME/Tarvo/<name>.json".
    static QString standardPath(const QString& name = QStringLiteral("settings"));

    QString filePath() const { return m_filePath; }
    // Whether a file was there at load that could not be read (it is set
    // aside before the first write).
    bool loadedUnreadable() const { return m_loadedUnreadable; }
    // Hears where the unreadable file went; set before the first write.
    void setSetAsideHandler(SetAside handler);

    std::optional<QJsonValue> value(const QString& key) const;
    // Raw data is stored as a JSON string of its UTF-8 text; any other JSON
    // type under the key is not data and gives no value.
    std::optional<QByteArray> data(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    QJsonObject values() const { return m_values; }

    // Each waits for the write and returns false (and fills errorMessage) when
    // the file could not be written; the stored value is then unchanged.
    bool setValue(const QString& key, const QJsonValue& value, QString* errorMessage = nullptr);
    // Data must be valid UTF-8.
    bool setData(const QString& key, const QByteArray& bytes, QString* errorMessage = nullptr);
    bool remove(const QString& key, QString* errorMessage = nullptr);

    // Stores the data in memory at once and queues the file write; `done`
    // hears how it went, unless a newer write replaced it first. False (with
    // errorMessage) only when the data is not UTF-8, and then nothing changes.
    bool setDataLater(const QString& key, const QByteArray& bytes, WriteDone done, QString* errorMessage = nullptr);
    // Waits until every queued write is done; whether the last one reached
    // the file (true when nothing was ever written).
    bool finishWrites(QString* errorMessage = nullptr);

private:
    struct Write
    {
        QByteArray bytes;
        WriteDone done;
        quint64 number = 0;
    };

    void load();
    static std::optional<QByteArray> readBounded(const QString& path, qint64 limit, bool* missing);
    static std::optional<QString> decodedText(const QString& key, const QByteArray& bytes, QString* errorMessage);
    quint64 queue(const QJsonObject& values, WriteDone done);
    bool writeAndWait(const QJsonObject& values, QString* errorMessage);
    void runWriter();
    // On the writer thread.
    bool writeFile(const QByteArray& bytes, QString* errorMessage);
    bool setAsideUnreadable(QString* errorMessage);

    QString m_filePath;
    QJsonObject m_values;

    bool m_loadedUnreadable = false;
    SetAside m_setAside; // under m_mutex

    // Only the writer thread touches these once it runs (load() sets them
    // before).
    bool m_unreadableOnDisk = false;
    // The file holds m_writtenBytes: read from it, or the last write succeeded.
    bool m_written = false;
    QByteArray m_writtenBytes;
    // Which file that was: another writer (a second store, the user's editor)
    // replaces it, and then unchanged bytes must be written again.
    QByteArray m_fileStamp;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // the writer: work, or stop
    std::condition_variable m_finished; // the callers: a write is done
    std::optional<Write> m_waiting;
    quint64 m_queuedNumber = 0;
    quint64 m_doneNumber = 0;
    bool m_lastWritten = true;
    QString m_lastError;
    bool m_stopping = false;
    QThread* m_writer = nullptr;
};
