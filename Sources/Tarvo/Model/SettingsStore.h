#pragma once

#include "core/SettingsData.h"

#include <QObject>
#include <QString>

#include <functional>

class DefaultsStore;
class QTimer;

// The single holder of the current settings. Loads the record once when made;
// every assignment stores it, hands it to the defaults under
// "tarvo.settings.v1" and then announces it (dataChanged). Subscribers that
// want the main-loop delivery connect with Qt::QueuedConnection; a handler
// then always sees the new record in data().
//
// The file is written on the defaults' writer thread, so an assignment never
// waits for the disk; flush(), quitting and the destructor wait for it, so a
// normal exit loses nothing. updateConfirmed() waits too, for a change that
// must be on disk before its caller goes on.
//
// A write that fails is logged and announced (saveFailed) once, until a
// write succeeds again; the change is kept in memory meanwhile.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    static const QString storageKey;    // "tarvo.settings.v1"
    static const QString unreadableKey; // "tarvo.settings.v1.unreadable"

    // The store over the given defaults, which must outlive it.
    explicit SettingsStore(DefaultsStore& defaults, QObject* parent = nullptr);
    // Writes a change still waiting.
    ~SettingsStore() override;

    const SettingsData& data() const { return m_data; }

    // One assignment, also of an equal record: aboutToChange, store, queue
    // the write, dataChanged. The change is kept and announced either way;
    // false when the record could not be encoded, so nothing was queued (a
    // failed write is reported by saveFailed).
    bool setData(const SettingsData& data);
    // Changes the record in place; one assignment.
    bool update(const std::function<void(SettingsData&)>& change);
    // The same, but waits for the write: whether the record reached the file.
    bool updateConfirmed(const std::function<void(SettingsData&)>& change);

    // For quick runs of changes (a slider being dragged): announced at once,
    // written once the changes pause for saveDelayMs, at flush() or when the
    // application quits.
    static constexpr int saveDelayMs = 500;
    void updateSoon(const std::function<void(SettingsData&)>& change);
    // Writes a record still waiting and waits for every queued write; true
    // when nothing is left unwritten.
    bool flush();
    bool hasUnsavedChange() const { return m_unsaved; }

    // The display text of a Celsius temperature in the user's unit: a whole
    // number (halves away from zero, never "-0") then "°C" or "°F".
    QString temperature(double celsius) const;
    static QString temperature(double celsius, bool unitsCelsius);

    // True when the stored record could not be read at start (the defaults are
    // in use and its bytes are set aside before the first write).
    bool loadedUnreadableRecord() const { return m_unreadableBytes.has_value(); }
    // When the settings file, or the record in it, could not be read at
    // start, sets it aside now (by writing the current record) rather than
    // at the first change, so that the user hears at once where it went
    // (setAside, recordSetAside).
    void keepUnreadableAside();

Q_SIGNALS:
    void aboutToChange();
    void dataChanged(const SettingsData& data);
    // The first write that failed after a good one (or since the start).
    void saveFailed(const QString& message);
    // The settings file could not be read, so the defaults are in use; the
    // file was kept under `keptAs`. Said once, also on standard error.
    void setAside(const QString& keptAs);
    // The record in the file could not be read (a value of the wrong type,
    // not a record at all), so the defaults are in use; the old record is
    // kept in `file` under `key`, and that is on disk. Said once, also on
    // standard error.
    void recordSetAside(const QString& file, const QString& key);

private:
    void load();
    bool assign(const SettingsData& data, bool wait);
    void saveLater();
    bool persist(bool wait);
    void saved(quint64 number, bool stored, const QString& error);
    void reportSave(bool stored, const QString& error);

    DefaultsStore& m_defaults;
    SettingsData m_data;
    std::optional<QByteArray> m_unreadableBytes;
    // Where the unreadable record went, until a write holding it succeeds.
    QString m_recordKeptUnder;
    QTimer* m_saveTimer;
    bool m_unsaved = false;
    bool m_failureReported = false;
    // The last write handed to the defaults, and the last one whose result
    // was reported (an older result, or one flush() already took, is not).
    quint64 m_saveNumber = 0;
    quint64 m_reportedNumber = 0;
};
