#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The application's user defaults: one JSON object in one file, one key per
// value, rewritten atomically (AtomicFile) on every change that alters it.
//
// A file that cannot be read as a JSON object counts as empty; before it is
// first replaced, its bytes are moved aside to "<file>.unreadable" (or a
// numbered sibling), so nothing is lost. A write that fails leaves the old
// file as it was, keeps the old value in memory and reports the failure.
class DefaultsStore
{
public:
    // The store in "<file path>"; nothing is written until the first change.
    explicit DefaultsStore(QString filePath);

    // "$XDG_CONFIG_HOME/Tarvo/<name>.json".
    static QString standardPath(const QString& name = QStringLiteral("settings"));
    // The application's own store (standardPath()), made on first use.
    static DefaultsStore& standard();

    QString filePath() const { return m_filePath; }

    std::optional<QJsonValue> value(const QString& key) const;
    // Raw data is stored as a JSON string of its UTF-8 text; any other JSON
    // type under the key is not data and gives no value.
    std::optional<QByteArray> data(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    QJsonObject values() const { return m_values; }

    // Each returns false (and fills errorMessage) when the file could not be
    // written; the stored value is then unchanged.
    bool setValue(const QString& key, const QJsonValue& value, QString* errorMessage = nullptr);
    // Data must be valid UTF-8.
    bool setData(const QString& key, const QByteArray& bytes, QString* errorMessage = nullptr);
    bool remove(const QString& key, QString* errorMessage = nullptr);

private:
    void load();
    bool write(const QJsonObject& values, QString* errorMessage);
    bool setAsideUnreadable(QString* errorMessage);

    QString m_filePath;
    QJsonObject m_values;
    bool m_unreadableOnDisk = false;
    // The file holds m_values: read from it, or the last write succeeded.
    bool m_written = false;
    // Which file that was: another writer (a second store, the user's editor)
    // replaces it, and then an unchanged value must be written again.
    QByteArray m_fileStamp;
};
