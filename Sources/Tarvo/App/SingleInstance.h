#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps one Tarvo per user. The launch that holds the lock file beside the
// socket is the running instance and listens on a local socket in the user's
// private runtime folder; a later launch finds the lock taken, asks the holder
// through the socket to reopen (as a click on a dock icon would) and steps
// aside. Only the holder ever removes or creates the socket.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How long a later launch keeps trying to reach the holder, which may
    // still be starting up.
    static constexpr int askForMs = 10000;
    // Connections held at once, and how long one may stay silent.
    static constexpr int maxConnections = 8;
    static constexpr int idleConnectionMs = 3000;

    // `serverName` empty: the default name for this user.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance (or no socket
    // could be set up, in which case it runs alone all the same). False when
    // another instance runs and has been asked to reopen.
    bool claim();

    QString serverName() const { return m_name; }

    // "$XDG_RUNTIME_DIR/tarvo-instance", or else "instance" in a folder of
    // this user's alone: "tarvo-<uid>" in the temporary folder, or, when
    // that one belongs to someone else or is open to others,
    // "tarvo-runtime" in the user's cache folder. Empty when no safe place
    // exists.
    static QString defaultServerName();

Q_SIGNALS:
    void reopenRequested();

private:
    bool askRunningInstance();
    bool listen();
    void acceptConnections();
    void serve(QLocalSocket* socket);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    int m_connections = 0;
};
