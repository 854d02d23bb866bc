#include "Tarvo/App/SingleInstance.h"
#include "Tarvo/App/UnixSignalBridge.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A runtime folder of the test's own for the length of one test.
struct RuntimeFolder
{
    QTemporaryDir folder;
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8()); }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", saved); }
};

TEST(SingleInstance, SecondClaimAsksTheFirstToReopen)
{
    RuntimeFolder runtime;
    EXPECT_EQ(SingleInstance::defaultServerName(), runtime.folder.path() + QStringLiteral("/tarvo-instance"));

    SingleInstance first;
    ASSERT_TRUE(first.claim());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    EXPECT_EQ(QFileInfo(first.serverName()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    SingleInstance second;
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(reopened.wait(5000));
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, LeftOverSocketFromACrashIsTakenOver)
{
    RuntimeFolder runtime;
    QFile stale(SingleInstance::defaultServerName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // nobody listens behind it
    stale.close();
    SingleInstance instance;
    EXPECT_TRUE(instance.claim());
    SingleInstance next;
    EXPECT_FALSE(next.claim());
}

TEST(SingleInstance, RuntimeFolderOpenToOthersIsNotTrusted)
{
    RuntimeFolder runtime;
    QFile::setPermissions(runtime.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    const QString name = SingleInstance::defaultServerName();
    EXPECT_FALSE(name.startsWith(runtime.folder.path()));
}

TEST(UnixSignalBridge, SignalArrivesOnTheEventLoop)
{
    UnixSignalBridge bridge({SIGHUP});
    QSignalSpy received(&bridge, &UnixSignalBridge::received);
    ::raise(SIGHUP);
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.front().front().toInt(), SIGHUP);
}

// The real executable: a second launch steps aside with 0, and SIGTERM ends
// the first in an orderly way.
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
    first.start(tarvo, {QStringLiteral("--skip-onboarding")});
    ASSERT_TRUE(first.waitForStarted(10'000));
    const QString socket = runtime.path() + QStringLiteral("/tarvo-instance");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 15'000)) << "the first never listened";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(tarvo, {});
    ASSERT_TRUE(second.waitForFinished(15'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15'000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
