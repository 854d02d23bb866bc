#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps one Tarvo per user. The launch that holds the lock file beside the
// socket is the running instance and listens on a local socket in the user's
// private runtime folder; a later launch finds the lock taken, hands the
// holder its switches through the socket (none: reopen, as a click on a dock
// icon would), waits for the holder's one-line answer on what it did and
// steps aside. Only the holder ever removes or creates the socket.
//
// The exchange is one line each way: "launch <JSON array of the switches>"
// and "done <text>". The holder reads at most maxLineBytes of a caller, only
// from a process of the same user, and hangs up on one that says more, or
// stays silent longer than idleConnectionMs; nothing a caller sends makes it
// wait or keep more than that.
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
    // The longest line either side reads.
    static constexpr int maxLineBytes = 4096;
    // How long a later launch waits for the holder's answer, and how long
    // the holder keeps a caller whose answer is still being made.
    static constexpr int answerWithinMs = 20000;

    // Called once the answer is known; safe to call after the caller left.
    using Answer = std::function<void(const QString& text)>;
    // What the running instance does with a later launch's switches.
    using Handler = std::function<void(const QStringList& switches, Answer answer)>;

    // `serverName` empty: the default name for this user.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Set by the running instance; without one a caller gets no answer.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // True when this process is now the running instance (or no socket
    // could be set up, in which case it runs alone all the same). False when
    // another instance runs and has been handed `switches`; answer() then
    // says what it did.
    bool claim(const QStringList& switches = {});
    // The running instance's answer to claim(); none when it did not answer.
    const std::optional<QString>& answer() const { return m_answer; }

    QString serverName() const { return m_name; }

    // The line a later launch sends, and the switches read back from one
    // (none when it is not such a line).
    static QByteArray request(const QStringList& switches);
    static std::optional<QStringList> parseRequest(const QByteArray& line);

    // "$XDG_RUNTIME_DIR/tarvo-instance", or else "instance" in a folder of
    // this user's alone: "tarvo-<uid>" in the temporary folder, or, when
    // that one belongs to someone else or is open to others,
    // "tarvo-runtime" in the user's cache folder. Empty when no safe place
    // exists.
    static QString defaultServerName();

private:
    bool askRunningInstance(const QStringList& switches);
    bool listen();
    void acceptConnections();
    void serve(QLocalSocket* socket);

    static bool fromThisUser(QLocalSocket* socket);

    QString m_name;
    Handler m_handler;
    std::optional<QString> m_answer;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    int m_connections = 0;
};
