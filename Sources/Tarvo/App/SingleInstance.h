#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one Tarvo per user. The first launch listens on a local socket in
// the user's runtime folder; a later launch finds it there, asks it to
// reopen (as a click on a dock icon would) and steps aside.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `serverName` empty: the default name for this user.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance (or no socket
    // could be set up, in which case it runs alone all the same). False when
    // another instance runs and has been asked to reopen.
    bool claim();

    QString serverName() const { return m_name; }

    // "$XDG_RUNTIME_DIR/tarvo-instance", or a private folder of this user in
    // the temporary folder when there is no runtime folder; empty when no
    // safe place exists.
    static QString defaultServerName();

Q_SIGNALS:
    void reopenRequested();

private:
    bool askRunningInstance();
    bool listen();
    void acceptConnections();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
