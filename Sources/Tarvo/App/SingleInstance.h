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

// Keeps one Tarvo per user, whatever display each launch is on. The launch
// that holds the lock file beside the socket is the running instance; once it
// has started (listen()) it listens on a local socket in the user's private
// runtime folder. A later launch finds the lock taken, hands the holder its
// switches through the socket (none: reopen, as a click on a dock icon
// would), waits for the holder's answer on what it did and steps aside. While
// the holder is alive but still starting (no socket yet) a later launch
// waits for it, however long that takes; a holder that died leaves its lock
// stale, and the later launch becomes the running instance itself. Only the
// holder ever removes or creates the socket.
//
// The exchange is one line from the caller, "launch <JSON array of the
// switches>", and up to two back: "on <display>" (where the holder shows,
// when it knows) and "done <text>". The holder reads at most maxLineBytes of
// a caller, only from a process of the same user, and hangs up on one that
// says more, or stays silent longer than idleConnectionMs; nothing a caller
// sends makes it wait or keep more than that.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How long a later launch waits for a holder that is still starting
    // before it says that it goes on waiting.
    static constexpr int askForMs = 10000;
    // Connections held at once, and how long one may stay silent.
    static constexpr int maxConnections = 8;
    static constexpr int idleConnectionMs = 3000;
    // The longest line either side reads.
    static constexpr int maxLineBytes = 4096;
    // How long a later launch waits for the holder's answer, and how long
    // the holder keeps a caller whose answer is still being made.
    static constexpr int answerWithinMs = 20000;

    // Told once when the holder has been starting for askForMs.
    using Waiting = std::function<void()>;
    // Called once the answer is known; safe to call after the caller left.
    using Answer = std::function<void(const QString& text)>;
    // What the running instance does with a later launch's switches.
    using Handler = std::function<void(const QStringList& switches, Answer answer)>;

    // `serverName` empty: the default name for this user.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Set by the running instance; without one a caller gets no answer.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // True when this process is now the running instance (or no lock could
    // be made, in which case it runs alone all the same); it then answers
    // nobody until listen(). False when another instance runs and has been
    // handed `switches`; answer() then says what it did. Needs no
    // application object.
    bool claim(const QStringList& switches = {}, const Waiting& stillStarting = {});
    // The running instance's answer to claim(); none when it did not answer.
    const std::optional<QString>& answer() const { return m_answer; }
    // The display the running instance said it shows on; empty when it did
    // not say.
    const QString& shownOn() const { return m_shownOn; }

    // The holder, once it can answer: listens for later launches. Needs the
    // application object; false when no socket could be set up.
    bool listen();
    // The display this holder shows on, told to every later launch.
    void setShownOn(const QString& display) { m_display = display; }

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
    bool holderAlive() const;
    void acceptConnections();
    void serve(QLocalSocket* socket);

    static bool fromThisUser(QLocalSocket* socket);

    QString m_name;
    Handler m_handler;
    std::optional<QString> m_answer;
    QString m_shownOn;
    QString m_display;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    int m_connections = 0;
};
