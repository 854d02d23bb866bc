#include "Tarvo/Model/SettingsStore.h"

#include "core/JsonWriter.h"
#include "core/LogCategories.h"
#include "platform/defaults/DefaultsStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <utility>

const QString SettingsStore::storageKey = QStringLiteral("tarvo.settings.v1");
const QString SettingsStore::unreadableKey = QStringLiteral("tarvo.settings.v1.unreadable");

SettingsStore::SettingsStore(DefaultsStore& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_saveTimer(new QTimer(this))
{
    load();
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(saveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &SettingsStore::saveLater);
    // Called on the writer thread; the destructor takes the handler back.
    m_defaults.setSetAsideHandler([this, path = m_defaults.filePath()](const QString& keptAs) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Could not read the settings file %1; started with the default settings and kept the"
                              " old file as %2.")
                   .arg(path, keptAs);
        QMetaObject::invokeMethod(this, [this, keptAs] { Q_EMIT setAside(keptAs); }, Qt::QueuedConnection);
    });
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
}

SettingsStore::~SettingsStore()
{
    flush();
    m_defaults.setSetAsideHandler({});
}

void SettingsStore::keepUnreadableAside()
{
    if (m_unreadableBytes || (m_defaults.loadedUnreadable() && !m_defaults.contains(storageKey)))
        persist(false);
}

void SettingsStore::load()
{
    // Construction writes nothing and announces nothing.
    const auto stored = m_defaults.value(storageKey);
    if (!stored)
        return;
    if (!stored->isString()) {
        // Not data at all; keep its text so the first write cannot lose it.
        m_unreadableBytes = JsonWriter::valueText(*stored);
        return;
    }
    const QByteArray bytes = stored->toString().toUtf8();
    if (const auto decoded = SettingsData::decode(bytes))
        m_data = *decoded;
    else
        m_unreadableBytes = bytes;
}

bool SettingsStore::setData(const SettingsData& data)
{
    return assign(data, false);
}

bool SettingsStore::assign(const SettingsData& data, bool wait)
{
    Q_EMIT aboutToChange();
    m_data = data;
    m_saveTimer->stop();
    m_unsaved = false;
    const bool stored = persist(wait);
    Q_EMIT dataChanged(m_data);
    return stored;
}

void SettingsStore::updateSoon(const std::function<void(SettingsData&)>& change)
{
    Q_EMIT aboutToChange();
    change(m_data);
    m_unsaved = true;
    m_saveTimer->start();
    Q_EMIT dataChanged(m_data);
}

void SettingsStore::saveLater()
{
    m_saveTimer->stop();
    if (!m_unsaved)
        return;
    m_unsaved = false;
    persist(false);
}

bool SettingsStore::flush()
{
    m_saveTimer->stop();
    bool queued = true;
    if (m_unsaved) {
        m_unsaved = false;
        queued = persist(false);
    }
    QString error;
    const bool written = m_defaults.finishWrites(&error);
    // The result of our last write, if its report has not come yet (it is
    // then dropped when it comes).
    if (m_reportedNumber < m_saveNumber) {
        m_reportedNumber = m_saveNumber;
        reportSave(written, error);
    }
    return queued && written;
}

bool SettingsStore::update(const std::function<void(SettingsData&)>& change)
{
    SettingsData data = m_data;
    change(data);
    return assign(data, false);
}

bool SettingsStore::updateConfirmed(const std::function<void(SettingsData&)>& change)
{
    SettingsData data = m_data;
    change(data);
    return assign(data, true);
}

bool SettingsStore::persist(bool wait)
{
    const auto bytes = m_data.encoded();
    if (!bytes) {
        reportSave(false, QStringLiteral("the settings record could not be encoded"));
        return false;
    }
    QString error;
    if (m_unreadableBytes) {
        // The record we could not read (an older or newer version's, or a
        // damaged one) may hold the only map to the user's wallpaper backups:
        // set it aside before the first write replaces it. The write below
        // holds it too, and so does every later one.
        QString key = unreadableKey;
        for (int n = 2; m_defaults.contains(key) && m_defaults.data(key) != m_unreadableBytes; ++n)
            key = unreadableKey + QStringLiteral(".%1").arg(n);
        if (!m_defaults.contains(key) && !m_defaults.setDataLater(key, *m_unreadableBytes, {}, &error)) {
            reportSave(false, error);
            return false;
        }
        m_unreadableBytes.reset();
        // Said once a write that holds it has reached the file.
        m_recordKeptUnder = key;
    }
    const quint64 number = ++m_saveNumber;
    if (wait) {
        const bool stored = m_defaults.setData(storageKey, *bytes, &error);
        m_reportedNumber = number;
        reportSave(stored, error);
        return stored;
    }
    // Called on the writer thread; flush() (also in the destructor) waits for
    // it, so this store is still there.
    auto done = [this, number](bool stored, const QString& writeError) {
        QMetaObject::invokeMethod(
            this, [this, number, stored, writeError] { saved(number, stored, writeError); }, Qt::QueuedConnection);
    };
    if (!m_defaults.setDataLater(storageKey, *bytes, std::move(done), &error)) {
        m_reportedNumber = number;
        reportSave(false, error);
        return false;
    }
    return true;
}

void SettingsStore::saved(quint64 number, bool stored, const QString& error)
{
    // A later write is on its way, or flush() reported this one already.
    if (number != m_saveNumber || number <= m_reportedNumber)
        return;
    m_reportedNumber = number;
    reportSave(stored, error);
}

void SettingsStore::reportSave(bool stored, const QString& error)
{
    if (stored) {
        m_failureReported = false;
        if (!m_recordKeptUnder.isEmpty()) {
            const QString key = std::exchange(m_recordKeptUnder, QString());
            qCWarning(lcSettings).noquote()
                << QStringLiteral("Could not read the settings in %1; started with the default settings and kept the"
                                  " old settings in that file under \"%2\".")
                       .arg(m_defaults.filePath(), key);
            Q_EMIT recordSetAside(m_defaults.filePath(), key);
        }
        return;
    }
    // Said once, in the log and to the user, until a write succeeds again.
    if (m_failureReported)
        return;
    m_failureReported = true;
    qCWarning(lcSettings).noquote() << "Settings not saved:" << error;
    Q_EMIT saveFailed(error);
}

QString SettingsStore::temperature(double celsius) const
{
    return temperature(celsius, m_data.unitsCelsius);
}

QString SettingsStore::temperature(double celsius, bool unitsCelsius)
{
    const double value = unitsCelsius ? celsius : celsius * 9.0 / 5.0 + 32.0;
    const QString unit = unitsCelsius ? QStringLiteral("°C") : QStringLiteral("°F");
    // No forecast carries such values, but a broken one must not show garbage
    // (llround is unspecified outside the 64-bit range).
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return QStringLiteral("--") + unit;
    return QString::number(std::llround(value)) + unit;
}
