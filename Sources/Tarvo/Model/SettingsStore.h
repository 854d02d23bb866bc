#pragma once

#include "core/SettingsData.h"

#include <QObject>
#include <QString>

#include <functional>

class DefaultsStore;

// The single holder of the current settings. Loads the record once when made;
// every assignment stores it, writes it at once to the defaults under
// "tarvo.settings.v1" and then announces it (dataChanged). Subscribers that
// want the main-loop delivery connect with Qt::QueuedConnection; a handler
// then always sees the new record in data().
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    static const QString storageKey;    // "tarvo.settings.v1"
    static const QString unreadableKey; // "tarvo.settings.v1.unreadable"

    // The application's own defaults (DefaultsStore::standard()).
    explicit SettingsStore(QObject* parent = nullptr);
    // The store over the given defaults, which must outlive it.
    explicit SettingsStore(DefaultsStore& defaults, QObject* parent = nullptr);

    const SettingsData& data() const { return m_data; }

    // One assignment, also of an equal record: aboutToChange, store, persist,
    // dataChanged. Returns whether the record reached the file; the change is
    // kept and announced either way.
    bool setData(const SettingsData& data);
    // Changes the record in place; one assignment.
    bool update(const std::function<void(SettingsData&)>& change);

    // The display text of a Celsius temperature in the user's unit: a whole
    // number (halves away from zero, never "-0") then "°C" or "°F".
    QString temperature(double celsius) const;
    static QString temperature(double celsius, bool unitsCelsius);

    // True when the stored record could not be read at start (the defaults are
    // in use and its bytes are set aside before the first write).
    bool loadedUnreadableRecord() const { return m_unreadableBytes.has_value(); }

Q_SIGNALS:
    void aboutToChange();
    void dataChanged(const SettingsData& data);

private:
    void load();
    bool persist();

    DefaultsStore& m_defaults;
    SettingsData m_data;
    std::optional<QByteArray> m_unreadableBytes;
};
