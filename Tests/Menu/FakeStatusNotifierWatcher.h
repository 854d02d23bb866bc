#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>

// org.kde.StatusNotifierWatcher as the session's tray serves it (kded in
// Plasma), reduced to what an item sees: whether a host shows the items, and
// the items registered. Lives on a thread of its own, so that the item's
// blocking calls to it are answered while the test's thread waits.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool hostRegistered() const
    {
        QMutexLocker lock(&m_mutex);
        ++m_hostQuestions;
        return m_host;
    }
    // How many times an item asked whether a host shows the items.
    int hostQuestions() const
    {
        QMutexLocker lock(&m_mutex);
        return m_hostQuestions;
    }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_items.append(service);
        }
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) { setHost(); }

    // A host (the panel's tray) starts and registers.
    void setHost()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_host = true;
        }
        Q_EMIT StatusNotifierHostRegistered();
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    bool m_host = false;
    mutable int m_hostQuestions = 0;
    QStringList m_items;
};
