// A second `tarvo` while one runs, end to end: two real processes on the
// test display. The later one hands its switches to the running one, which
// applies them as at start, opens what they ask for and says what it did;
// the later one prints that and ends. Values Tarvo cannot use reach nobody.
#include "support/OtherClient.h"
#include "support/Patience.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>

namespace {

const QString kTarvo = QStringLiteral(TARVO_TEST_BINARY_DIR "/Sources/Tarvo/tarvo");

// A running Tarvo of the test's own: its runtime folder, its settings, no
// network (every request goes to a proxy that refuses).
class RunningTarvo
{
public:
    RunningTarvo()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            m_env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9"));
        m_env.remove(QStringLiteral("no_proxy"));
        m_env.remove(QStringLiteral("NO_PROXY"));
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~RunningTarvo()
    {
        if (m_first.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_first.processId()), SIGTERM);
        if (!m_first.waitForFinished(generousWaitMs))
            m_first.kill();
    }

    // Ends the running Tarvo as a logout does; true when it then ended by
    // itself with 0 (a crash on the way out, or a sanitizer's report, ends
    // it otherwise).
    bool quitsCleanly()
    {
        if (m_first.state() == QProcess::NotRunning)
            return false;
        ::kill(pid_t(m_first.processId()), SIGTERM);
        return m_first.waitForFinished(generousWaitMs) && m_first.exitStatus() == QProcess::NormalExit
            && m_first.exitCode() == 0;
    }

    // Started with "--skip-onboarding": no window opens, the user counts as
    // one who finished the welcome.
    bool start()
    {
        m_first.start(kTarvo, {QStringLiteral("--skip-onboarding")});
        const QString socket = m_runtime.path() + QStringLiteral("/tarvo-instance");
        return m_first.waitForStarted(generousWaitMs)
            && QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, generousWaitMs);
    }
    bool running() const { return m_first.state() == QProcess::Running; }

    struct Result
    {
        int exit = -1;
        QString out;
        QString err;
    };
    Result launchAgain(const QStringList& arguments) const
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(kTarvo, arguments);
        Result result;
        if (!second.waitForFinished(generousWaitMs) || second.exitStatus() != QProcess::NormalExit) {
            second.kill();
            second.waitForFinished();
            return result;
        }
        result.exit = second.exitCode();
        result.out = QString::fromLocal8Bit(second.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(second.readAllStandardError());
        return result;
    }

    // The stored settings record, as the running Tarvo last wrote it.
    static QJsonObject storedSettings()
    {
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QStringLiteral("/Tarvo/settings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject defaults = QJsonDocument::fromJson(file.readAll()).object();
        return QJsonDocument::fromJson(defaults.value(QStringLiteral("tarvo.settings.v1")).toString().toUtf8())
            .object();
    }

private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
    QProcess m_first;
};

// The visible top-level windows on the display titled `title`.
int visibleWindowsTitled(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^%1$").arg(title)});
    if (!search.waitForFinished(generousWaitMs))
        return -1;
    return int(search.readAllStandardOutput().count('\n'));
}

TEST(SecondLaunch, HandsItsSwitchesToTheRunningTarvoAndSaysWhatItDid)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    RunningTarvo tarvo;
    ASSERT_TRUE(tarvo.start()) << "the first never listened";

    struct Case
    {
        QStringList arguments;
        int exit;
        const char* out; // all of standard output
        const char* err; // found in standard error
        const char* storedEffect; // effectOverride stored afterwards
        bool settingsShown; // the settings window is on screen afterwards
    };
    const Case cases[] = {
        {{"--effect", "rain", "--open-settings", "--settings-tab", "1"}, 0,
         "Tarvo is already running: effect set to Rain; settings opened on Weather.\n", "", "rain", true},
        // Refused here: nothing reaches the running Tarvo.
        {{"--effect", "blizzard"}, 2, "", "use one of: snow, rain, storm", "rain", true},
        {{"--settings-tab", "7"}, 2, "", "use 0-5", "rain", true},
        {{"--settings-tab", "abc"}, 2, "", "'abc' is not a settings tab", "rain", true},
        {{"--snow"}, 0, "Tarvo is already running: effect set to Snow.\n", "", "snow", true},
        // The first "--effect" wins, and then over "--snow".
        {{"--snow", "--effect", "storm", "--effect", "mist"}, 0, "Tarvo is already running: effect set to Storm.\n", "",
         "storm", true},
        // No tray on this display: the settings window stands in for the menu.
        {{"--show-menu"}, 0, "Tarvo is already running: settings opened (no system tray shows the status menu).\n", "",
         "storm", true},
        {{}, 0, "Tarvo is already running: settings opened.\n", "", "storm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const RunningTarvo::Result result = tarvo.launchAgain(c.arguments);
        EXPECT_EQ(result.exit, c.exit);
        EXPECT_EQ(result.out, QString::fromUtf8(c.out));
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.err))) << result.err.toStdString();
        // The answer comes once the change is on disk.
        EXPECT_EQ(RunningTarvo::storedSettings().value(QStringLiteral("effectOverride")).toString(),
                  QString::fromUtf8(c.storedEffect));
        if (c.settingsShown) {
            EXPECT_TRUE(QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("Tarvo Settings")) == 1; },
                                        generousWaitMs));
        }
        ASSERT_TRUE(tarvo.running());
    }
    EXPECT_TRUE(tarvo.quitsCleanly());
}

// Asked for the status menu where a tray shows Tarvo's item, the running
// Tarvo opens the menu, not the settings window; "--force-onboarding" brings
// the welcome back at once.
TEST(SecondLaunch, OpensTheStatusMenuWhereATrayShowsItAndTheWelcomeWhenAskedAgain)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "trayer or xdotool is not installed";
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("right"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
    ASSERT_TRUE(tray.waitForStarted(generousWaitMs));
    // Tarvo starts once the tray owns its selection, so it finds it there.
    OtherClient display;
    ASSERT_TRUE(display.ok());
    const QByteArray selection = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        display.connection(), xcb_intern_atom(display.connection(), 0, uint16_t(selection.size()), selection.constData()),
        nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t trayAtom = atom->atom;
    std::free(atom);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                display.connection(), xcb_get_selection_owner(display.connection(), trayAtom), nullptr);
            const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
            return owned;
        },
        generousWaitMs));

    {
        RunningTarvo tarvo;
        ASSERT_TRUE(tarvo.start());
        const RunningTarvo::Result menu = tarvo.launchAgain({QStringLiteral("--show-menu")});
        EXPECT_EQ(menu.exit, 0);
        EXPECT_EQ(menu.out, QStringLiteral("Tarvo is already running: status menu opened.\n"));
        EXPECT_EQ(visibleWindowsTitled(QStringLiteral("Tarvo Settings")), 0);

        const RunningTarvo::Result welcome = tarvo.launchAgain({QStringLiteral("--force-onboarding")});
        EXPECT_EQ(welcome.exit, 0);
        EXPECT_EQ(welcome.out, QStringLiteral("Tarvo is already running: welcome opened.\n"));
        EXPECT_FALSE(RunningTarvo::storedSettings().value(QStringLiteral("hasOnboarded")).toBool(true));
        EXPECT_TRUE(QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("Welcome to Tarvo")) == 1; },
                                    generousWaitMs));
        EXPECT_TRUE(tarvo.quitsCleanly());
    }
    tray.terminate();
    tray.waitForFinished(generousWaitMs);
}

} // namespace
