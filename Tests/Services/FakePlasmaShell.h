#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>

// Stands in for plasmashell's scripting object on a private bus: keeps every
// script it is sent and answers with a canned print-out.
class FakePlasmaShell : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    QStringList scripts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_scripts;
    }
    void setAnswer(const QString& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

public Q_SLOTS:
    QString evaluateScript(const QString& script)
    {
        QMutexLocker lock(&m_mutex);
        m_scripts.append(script);
        return m_answer;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_scripts;
    QString m_answer;
};
