#include "Tarvo/App/SingleInstance.h"
#include "Tarvo/App/UnixSignalBridge.h"
#include "support/Patience.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <cstring>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A runtime folder of the test's own for the length of one test.
struct RuntimeFolder
{
    QTemporaryDir folder;
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8()); }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", saved); }
};

TEST(SingleInstance, LeftOverSocketFromACrashIsTakenOver)
{
    RuntimeFolder runtime;
    QFile stale(SingleInstance::defaultServerName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // nobody listens behind it
    stale.close();
    SingleInstance instance;
    EXPECT_TRUE(instance.claim());
    // Nobody is answered before the holder listens; then the socket is its.
    EXPECT_TRUE(instance.listen());
    QLocalSocket next;
    next.connectToServer(instance.serverName());
    EXPECT_TRUE(next.waitForConnected(generousWaitMs));
}

TEST(SingleInstance, RuntimeFolderOpenToOthersIsNotTrusted)
{
    RuntimeFolder runtime;
    QFile::setPermissions(runtime.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    const QString name = SingleInstance::defaultServerName();
    EXPECT_FALSE(name.startsWith(runtime.folder.path()));
}

// One launch of the probe, its output gathered as it comes.
struct Launch
{
    QProcess process;
    QByteArray output;

    explicit Launch(const QString& name, QStringList more = {}, bool slowStart = false)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
        if (slowStart) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TARVO_PROBE_SLOW_START"), QStringLiteral("1"));
            process.setProcessEnvironment(env);
        }
        process.start(QStringLiteral(TARVO_SINGLE_INSTANCE_PROBE), QStringList{name} + more);
    }
    // A later launch handing over `switches`.
    static QStringList sending(const QStringList& switches) { return QStringList{QStringLiteral("-")} + switches;
    }
    bool decided() const { return output.contains("holder\n") || process.state() == QProcess::NotRunning; }
    bool holds() const { return output.startsWith("holder\n") && process.state() == QProcess::Running; }
    int reopens() const { return int(output.count("launch\n")); }
    void end()
    {
        process.closeWriteChannel();
        process.waitForFinished(30'000);
    }
};

TEST(SingleInstance, LaunchesAtTheSameMomentLeaveExactlyOne)
{
    for (const int launches : {2, 6}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << launches << " launches, round " << round);
            QTemporaryDir folder;
            const QString name = folder.path() + QStringLiteral("/instance");
            std::vector<std::unique_ptr<Launch>> all;
            for (int i = 0; i < launches; ++i)
                all.push_back(std::make_unique<Launch>(name));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return std::all_of(all.begin(), all.end(), [](const auto& l) { return l->decided(); }); },
                60'000));
            const auto holders = std::count_if(all.begin(), all.end(), [](const auto& l) { return l->holds(); });
            EXPECT_EQ(holders, 1);
            for (const auto& l : all) {
                if (l->holds())
                    continue;
                l->process.waitForFinished(30'000);
                EXPECT_EQ(l->output, QByteArray("asked: heard\n"));
                EXPECT_EQ(l->process.exitCode(), 0);
            }
            // Every other launch reached the holder.
            for (const auto& l : all) {
                if (l->holds()) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return l->reopens() == launches - 1; }, 30'000))
                        << l->output.constData();
                }
            }
            for (const auto& l : all)
                l->end();
            EXPECT_FALSE(QFileInfo::exists(name));
        }
    }
}

// A connection to the socket at `name` that never says a word; -1 when the
// holder's queue is full just now.
int silentConnection(const QByteArray& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the other end has hung up on `fd`.
bool hungUp(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char byte;
    return (p.revents & (POLLHUP | POLLERR)) || ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(SingleInstance, AFloodOfSilentConnectionsNeverLocksOutTheNextLaunch)
{
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/instance");
    // The holder may keep far fewer files open than there are callers: were
    // it to hold every connection, it would run out long before the flood
    // ends and the next launch could not reach it.
    constexpr int kCallers = 1000;
    // This side holds them all open.
    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < rlim_t(kCallers + 512)) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, kCallers + 512);
        ::setrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_cur < rlim_t(kCallers + 512))
            GTEST_SKIP() << "this process may not open enough files";
    }
    Launch holder(name, {QStringLiteral("256")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.decided(); }, 60'000));
    ASSERT_TRUE(holder.holds()) << holder.output.constData();

    // Every caller gets in (the holder takes them off its queue) and none of
    // them says a word; each is kept open on this side.
    std::vector<int> silent;
    silent.reserve(kCallers);
    const QByteArray path = QFile::encodeName(name);
    QDeadlineTimer deadline(120'000);
    while (int(silent.size()) < kCallers && !deadline.hasExpired()) {
        const int fd = silentConnection(path);
        if (fd >= 0)
            silent.push_back(fd);
        else
            QTest::qWait(5); // the queue is full: let the holder catch up
    }
    EXPECT_EQ(int(silent.size()), kCallers);
    EXPECT_EQ(holder.process.state(), QProcess::Running);

    // The holder hangs up on every one of them: at once above the cap, after
    // a few seconds of silence below it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(silent.begin(), silent.end(), [](int fd) { return hungUp(fd); }); }, 60'000));

    // And a real launch still gets through, while the flood is still open on
    // this side.
    Launch later(name);
    EXPECT_TRUE(later.process.waitForFinished(60'000));
    EXPECT_EQ(later.output, QByteArray("asked: heard\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder.reopens() == 1; }, 30'000)) << holder.output.constData();
    for (const int fd : silent)
        ::close(fd);
    holder.end();
}

TEST(SingleInstance, ALaterLaunchHandsOverItsSwitchesAndGetsTheAnswer)
{
    RuntimeFolder runtime;
    EXPECT_EQ(SingleInstance::defaultServerName(), runtime.folder.path() + QStringLiteral("/tarvo-instance"));
    Launch holder(SingleInstance::defaultServerName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.decided(); }, 60'000));
    ASSERT_TRUE(holder.holds()) << holder.output.constData();
    EXPECT_EQ(QFileInfo(SingleInstance::defaultServerName()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    // Switches that JSON must escape travel whole.
    const QStringList switches = {QStringLiteral("--effect"), QStringLiteral("rain"),
                                  QStringLiteral("--settings-tab"), QStringLiteral("1 \"two\"\n\u00e4")};
    SingleInstance later;
    EXPECT_FALSE(later.claim(switches));
    ASSERT_TRUE(later.answer().has_value());
    EXPECT_EQ(*later.answer(), QStringLiteral("heard ") + switches.join(QLatin1Char(' ')).replace(u'\n', u' '));
    EXPECT_EQ(holder.reopens(), 0);

    Launch bare(SingleInstance::defaultServerName());
    ASSERT_TRUE(bare.process.waitForFinished(60'000));
    EXPECT_EQ(bare.output, QByteArray("asked: heard\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder.reopens() == 1; }, 30'000)) << holder.output.constData();
    holder.end();
}

// A holder that takes long to start (no socket yet) is waited for as long as
// it lives, past every bound of the exchange itself; one that dies meanwhile
// leaves the waiting launch to become the running instance.
TEST(SingleInstance, ALaterLaunchWaitsForAHolderStillStartingButNotForADeadOne)
{
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/instance");
    {
        Launch holder(name, {}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return holder.decided(); }, 60'000));
        ASSERT_TRUE(holder.holds()) << holder.output.constData();
        Launch later(name, Launch::sending({QStringLiteral("--snow")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return later.output.contains("waiting\n"); }, 60'000))
            << later.output.constData();
        EXPECT_EQ(later.process.state(), QProcess::Running);
        holder.process.write("started\n");
        ASSERT_TRUE(holder.process.waitForBytesWritten(60'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return later.process.state() == QProcess::NotRunning; }, 60'000));
        EXPECT_EQ(later.output, QByteArray("waiting\nasked: heard --snow\n"));
        holder.end();
    }
    Launch dying(name, {}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dying.decided(); }, 60'000));
    ASSERT_TRUE(dying.holds());
    Launch later(name);
    // Still waiting for the first, which then dies without a word.
    QTest::qWait(500);
    EXPECT_EQ(later.process.state(), QProcess::Running);
    dying.process.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.decided(); }, 60'000));
    EXPECT_TRUE(later.holds()) << later.output.constData();
    later.end();
}

TEST(SingleInstance, RequestLinesRoundTripAndOddOnesAreRefused)
{
    const QStringList switches = {QStringLiteral("--snow"), QStringLiteral("a\nb\\\"")};
    const QByteArray line = SingleInstance::request(switches);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(SingleInstance::parseRequest(line), switches);
    EXPECT_EQ(SingleInstance::parseRequest("launch []\n"), QStringList());
    for (const QByteArray& odd : {QByteArray("reopen\n"), QByteArray("launch [1]\n"), QByteArray("launch {}\n"),
                                 QByteArray("launch [\"a\"]"), QByteArray("launch [\"a\"\n")}) {
        SCOPED_TRACE(odd.constData());
        EXPECT_FALSE(SingleInstance::parseRequest(odd).has_value());
    }
}

// Sends as much of `bytes` as the socket takes now; how much that was.
qsizetype sendSome(int fd, const QByteArray& bytes)
{
    const ssize_t sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    return sent < 0 ? 0 : qsizetype(sent);
}

// A caller that never ends its line, whether it goes on talking or stops
// half way, or says something that is no request, is hung up on; the holder
// never hands it on, and the next launch gets through.
TEST(SingleInstance, CallersThatNeverFinishALineAreHungUpOn)
{
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/instance");
    const QByteArray path = QFile::encodeName(name);
    Launch holder(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.decided(); }, 60'000));
    ASSERT_TRUE(holder.holds()) << holder.output.constData();

    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool keepTalking;
    };
    const Case cases[] = {
        {"a line far longer than any request", QByteArray(64 * 1024 * 1024, 'x'), true},
        {"a request cut off half way", QByteArray("launch [\"--sn"), false},
        {"a line that is no request", QByteArray("reopen\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = silentConnection(path);
        ASSERT_GE(fd, 0);
        qsizetype offset = 0;
        // A peer that goes on talking is cut off long before the 64 MB are
        // through: the holder takes no more than a line's worth.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (offset < c.bytes.size() && (c.keepTalking || offset == 0))
                    offset += sendSome(fd, c.bytes.mid(offset, 1 << 20));
                return hungUp(fd);
            },
            60'000));
        if (c.keepTalking) {
            EXPECT_LT(offset, c.bytes.size());
        }
        ::close(fd);
    }
    EXPECT_EQ(holder.process.state(), QProcess::Running);
    EXPECT_EQ(holder.reopens(), 0);
    EXPECT_FALSE(holder.output.contains("launch")) << holder.output.constData();

    Launch later(name, Launch::sending({QStringLiteral("--snow")}));
    ASSERT_TRUE(later.process.waitForFinished(60'000));
    EXPECT_EQ(later.output, QByteArray("asked: heard --snow\n"));
    holder.end();
}

TEST(SingleInstance, TemporaryFolderOfSomeoneElseIsRefused)
{
    QTemporaryDir temp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString ours = temp.path() + QStringLiteral("/tarvo-%1").arg(::getuid());

    EXPECT_EQ(SingleInstance::defaultServerName(), ours + QStringLiteral("/instance"));
    EXPECT_EQ(QFileInfo(ours).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // Opened up to others, or made by someone else: neither is used, nor
    // changed; the user's own cache folder serves instead.
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0777), 0);
    const QString instead = SingleInstance::defaultServerName();
    EXPECT_FALSE(instead.startsWith(ours)) << instead.toStdString();
    EXPECT_TRUE(instead.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)))
        << instead.toStdString();
    EXPECT_EQ(QFileInfo(ours).permissions() & QFile::WriteOther, QFile::WriteOther);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(ours).constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::defaultServerName().startsWith(ours));
        SingleInstance instance;
        EXPECT_TRUE(instance.claim());
        EXPECT_EQ(instance.serverName(), instead);
    }

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
}

TEST(UnixSignalBridge, SignalArrivesOnTheEventLoop)
{
    UnixSignalBridge bridge({SIGHUP});
    QSignalSpy received(&bridge, &UnixSignalBridge::received);
    ::raise(SIGHUP);
    ASSERT_TRUE(received.wait(generousWaitMs));
    EXPECT_EQ(received.front().front().toInt(), SIGHUP);
}

// The real executable: a second launch steps aside with 0, saying what the
// first did, and SIGTERM ends the first in an orderly way.
TEST(TarvoProcess, SecondLaunchStepsAsideAndSigtermQuitsCleanly)
{
    const QString tarvo = QStringLiteral(TARVO_TEST_BINARY_DIR "/Sources/Tarvo/tarvo");
    if (!QFileInfo::exists(tarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The forecast, update and promotion requests of start-up must not leave
    // the machine: every one goes to a proxy that refuses.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("no_proxy"));
    env.remove(QStringLiteral("NO_PROXY"));

    QProcess first;
    first.setProcessEnvironment(env);
    // What it says on the way out (a sanitizer's report, Qt's last words)
    // shows with the test's output.
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(tarvo, {QStringLiteral("--skip-onboarding")});
    ASSERT_TRUE(first.waitForStarted(generousWaitMs));
    const QString socket = runtime.path() + QStringLiteral("/tarvo-instance");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, generousWaitMs)) << "the first never listened";

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(tarvo, {});
    ASSERT_TRUE(second.waitForFinished(generousWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray("Tarvo is already running: settings opened.\n"));
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(generousWaitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
