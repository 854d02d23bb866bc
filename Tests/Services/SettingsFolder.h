#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A settings folder whose writes the test can make fail. Running as root
// ignores permissions, so the folder is moved away and a plain file put in
// its place: no file can then be made inside it, for anyone.
class SettingsFolder
{
public:
    explicit SettingsFolder(QString path) : m_path(std::move(path)) { QDir().mkpath(m_path); }

    QString file() const { return m_path + QStringLiteral("/settings.json"); }

    bool breakWrites()
    {
        if (!QDir().rename(m_path, m_path + QStringLiteral(".away")))
            return false;
        QFile blocker(m_path);
        return blocker.open(QIODevice::WriteOnly);
    }
    bool mend() { return QFile::remove(m_path) && QDir().rename(m_path + QStringLiteral(".away"), m_path); }

private:
    QString m_path;
};
