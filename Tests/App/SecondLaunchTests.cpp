// A second `tarvo` while one runs, end to end: two real processes on the
// test display. The later one hands its switches to the running one, which
// applies them as at start, opens what they ask for and says what it did;
// the later one prints that and ends. Values Tarvo cannot use reach nobody.
#include "support/OtherClient.h"
#include "support/Patience.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <cstdio>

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
        // Kept to be read, and shown with the test's output at the end (a
        // sanitizer's report, Qt's last words).
        m_first.setStandardErrorFile(errorFile());
    }
    ~RunningTarvo()
    {
        if (m_first.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_first.processId()), SIGTERM);
            if (!m_first.waitForFinished(generousWaitMs))
                m_first.kill();
        }
        std::fputs(qPrintable(errors()), stderr);
    }

    // What the running Tarvo has said on standard error so far.
    QString errors() const
    {
        QFile file(errorFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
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
    bool start(const QStringList& arguments = {QStringLiteral("--skip-onboarding")})
    {
        m_first.start(kTarvo, arguments);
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
    // `display` set: the later launch's DISPLAY instead of the test's (empty:
    // none at all).
    Result launchAgain(const QStringList& arguments, std::optional<QString> display = std::nullopt) const
    {
        QProcess second;
        QProcessEnvironment env = m_env;
        if (display && display->isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else if (display)
            env.insert(QStringLiteral("DISPLAY"), *display);
        second.setProcessEnvironment(env);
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

    static QString settingsFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarvo");
    }

    // The stored settings record, as the running Tarvo last wrote it.
    static QJsonObject storedSettings()
    {
        QFile file(settingsFolder() + QStringLiteral("/settings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject defaults = QJsonDocument::fromJson(file.readAll()).object();
        return QJsonDocument::fromJson(defaults.value(QStringLiteral("tarvo.settings.v1")).toString().toUtf8())
            .object();
    }

private:
    QString errorFile() const { return m_runtime.path() + QStringLiteral("/first-errors.txt"); }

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

// Closes the settings window, as its close button does; true once none is
// on screen.
bool settingsWindowClosed()
{
    if (visibleWindowsTitled(QStringLiteral("Tarvo Settings")) == 0)
        return true;
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("Tarvo Settings")});
    return QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("Tarvo Settings")) == 0; }, generousWaitMs);
}

// The test display's name as Tarvo names it (without the screen ".0").
QString testDisplay()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.endsWith(u".0"))
        display.chop(2);
    return display;
}

TEST(SecondLaunch, HandsItsSwitchesToTheRunningTarvoAndSaysWhatItDid)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    RunningTarvo tarvo;
    ASSERT_TRUE(tarvo.start()) << "the first never listened";

    // Each row starts with the settings window closed, and expects it open
    // only where the row itself opens it. "%1" in what is printed stands for
    // the display the running Tarvo shows on.
    struct Case
    {
        QStringList arguments;
        std::optional<QString> display; // the later launch's DISPLAY
        int exit;
        const char* out; // all of standard output
        const char* err; // found in standard error
        const char* storedEffect; // effectOverride stored afterwards
        bool opensSettings; // the settings window is on screen afterwards
    };
    const QString padded = QStringLiteral("+") + QString(5000, u'0') + QStringLiteral("2");
    const Case cases[] = {
        {{"--effect", "rain", "--open-settings", "--settings-tab", "1"}, std::nullopt, 0,
         "Tarvo is already running: effect set to Rain; settings opened on Weather.\n", "", "rain", true},
        // Refused here: nothing reaches the running Tarvo.
        {{"--effect", "blizzard"}, std::nullopt, 2, "", "use one of: snow, rain, storm", "rain", false},
        {{"--settings-tab", "7"}, std::nullopt, 2, "", "use 0-5", "rain", false},
        {{"--settings-tab", "abc"}, std::nullopt, 2, "", "'abc' is not a settings tab", "rain", false},
        // However long the accepted value, it is carried out.
        {{"--settings-tab", padded}, std::nullopt, 0, "Tarvo is already running: settings opened on Scenes.\n", "",
         "rain", true},
        // From a place with no display at all (ssh, a timer): handed over all
        // the same, and told where Tarvo shows.
        {{"--snow"}, QString(), 0, "Tarvo is already running on display %1: effect set to Snow.\n", "", "snow", false},
        // The first "--effect" wins, and then over "--snow".
        {{"--snow", "--effect", "storm", "--effect", "mist"}, std::nullopt, 0,
         "Tarvo is already running: effect set to Storm.\n", "", "storm", false},
        // No tray on this display: the settings window stands in for the menu.
        {{"--show-menu"}, std::nullopt, 0,
         "Tarvo is already running: settings opened (no system tray shows the status menu).\n", "", "storm", true},
        // One Tarvo per user, whatever the display: the window opens where
        // the running one shows, and the line says so.
        {{}, QStringLiteral(":4321"), 0, "Tarvo is already running on display %1: settings opened.\n", "", "storm",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).left(80).toStdString());
        ASSERT_TRUE(settingsWindowClosed());
        const RunningTarvo::Result result = tarvo.launchAgain(c.arguments, c.display);
        EXPECT_EQ(result.exit, c.exit);
        QString out = QString::fromUtf8(c.out);
        if (out.contains(u"%1"))
            out = out.arg(testDisplay());
        EXPECT_EQ(result.out, out);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.err))) << result.err.toStdString();
        // The answer comes once the change is on disk.
        EXPECT_EQ(RunningTarvo::storedSettings().value(QStringLiteral("effectOverride")).toString(),
                  QString::fromUtf8(c.storedEffect));
        if (c.opensSettings) {
            EXPECT_TRUE(QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("Tarvo Settings")) == 1; },
                                        generousWaitMs));
        } else {
            EXPECT_EQ(visibleWindowsTitled(QStringLiteral("Tarvo Settings")), 0);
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

// A start beside a damaged settings file and the user's own copies: only
// Tarvo's own leftovers go, the damaged file is kept aside and that is said
// once, on standard error and in the settings window when it opens.
TEST(TarvoStart, KeepsTheUsersFilesAndSaysWhereTheUnreadableSettingsWent)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    const QString folder = RunningTarvo::settingsFolder();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    struct File
    {
        const char* name;
        bool kept;
    };
    const File files[] = {
        {"settings.json", false}, // damaged: moved aside
        {"settings.json.backup", true},
        {"settings.json.old123", true},
        {"settings.json.aB3xY9", true},
        {".settings.json.tarvo-partial-aB3xY9", false}, // a killed write's
    };
    for (const File& f : files) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not json: ") + f.name);
        file.flush();
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    RunningTarvo tarvo;
    ASSERT_TRUE(tarvo.start());
    for (const File& f : files) {
        if (f.kept) {
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(f.name))) << f.name;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.settings.json.tarvo-partial-aB3xY9")));
    const QString keptAs = folder + QStringLiteral("/settings.json.unreadable");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tarvo.errors().contains(keptAs); }, generousWaitMs))
        << tarvo.errors().toStdString();
    QFile kept(keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not json: settings.json"));
    EXPECT_TRUE(RunningTarvo::storedSettings().value(QStringLiteral("hasOnboarded")).toBool());

    // Onboarding was skipped, so the settings window tells it when it opens;
    // once only.
    const RunningTarvo::Result opened = tarvo.launchAgain({QStringLiteral("--open-settings")});
    EXPECT_EQ(opened.exit, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return visibleWindowsTitled(QStringLiteral("Settings Could Not Be Read")) == 1; }, generousWaitMs));
    EXPECT_EQ(tarvo.errors().count(QStringLiteral("could not read"), Qt::CaseInsensitive), 1)
        << tarvo.errors().toStdString();
    EXPECT_TRUE(tarvo.quitsCleanly());
    QDir(folder).removeRecursively();
}

// Settings kept elsewhere through a chain of links, as dotfile managers
// leave them: a change the running Tarvo stores reaches the file at the end
// of the chain, every link stays, and a killed write's leftover beside that
// file is swept at start.
TEST(TarvoStart, WritesThroughAChainOfLinksAndKeepsEveryLink)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    const QString folder = RunningTarvo::settingsFolder();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QTemporaryDir home;
    const QString dotfile = home.path() + QStringLiteral("/dotfiles/tarvo.json");
    const QString real = home.path() + QStringLiteral("/store/real.json");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/dotfiles")));
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/store")));
    ASSERT_TRUE(QFile::link(dotfile, folder + QStringLiteral("/settings.json")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../store/real.json"), dotfile));
    const QJsonObject record{{QStringLiteral("hasOnboarded"), true}, {QStringLiteral("effectOverride"), QStringLiteral("mist")}};
    const QJsonObject stored{
        {QStringLiteral("tarvo.settings.v1"), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))}};
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
        QFile leftover(home.path() + QStringLiteral("/store/.real.json.tarvo-partial-aB3xY9"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("{\"half");
        leftover.flush();
        ASSERT_TRUE(leftover.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    RunningTarvo tarvo;
    ASSERT_TRUE(tarvo.start({}));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/store/.real.json.tarvo-partial-aB3xY9")));
    // The answer comes once the change is on disk.
    const RunningTarvo::Result result = tarvo.launchAgain({QStringLiteral("--effect"), QStringLiteral("rain")});
    EXPECT_EQ(result.exit, 0);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/settings.json")).symLinkTarget(), dotfile);
    EXPECT_TRUE(QFileInfo(dotfile).isSymLink());
    EXPECT_EQ(QFileInfo(dotfile).symLinkTarget(), real);
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(
                                    QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("tarvo.settings.v1")).toString().toUtf8())
                                    .object();
    EXPECT_EQ(written.value(QStringLiteral("effectOverride")).toString(), QStringLiteral("rain"));
    EXPECT_TRUE(written.value(QStringLiteral("hasOnboarded")).toBool());
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/store")).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("real.json")})
        << QDir(home.path() + QStringLiteral("/store")).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_TRUE(tarvo.quitsCleanly());
    QDir(folder).removeRecursively();
}

// A settings record that cannot be read, in a file that can (one value of
// the wrong type, something else than a record under its key, text that is
// not JSON): Tarvo starts with the default settings, keeps the old record
// in the file under a key of its own, and says so once, on standard error
// and in the window that opens (the welcome).
TEST(TarvoStart, SaysWhereAnUnreadableRecordWasKept)
{
    if (!QFileInfo::exists(kTarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    const QString folder = RunningTarvo::settingsFolder();
    const QString path = folder + QStringLiteral("/settings.json");
    const QJsonValue records[] = {
        QStringLiteral(R"({"hasOnboarded":true,"volume":"loud"})"),
        42,
        QStringLiteral("not json at all"),
    };
    const QString keptUnder = QStringLiteral("tarvo.settings.v1.unreadable");
    for (const QJsonValue& record : records) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact).toStdString());
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(QJsonObject{{QStringLiteral("tarvo.settings.v1"), record}}).toJson());
        }
        RunningTarvo tarvo;
        ASSERT_TRUE(tarvo.start({}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tarvo.errors().contains(keptUnder); }, generousWaitMs))
            << tarvo.errors().toStdString();
        EXPECT_TRUE(tarvo.errors().contains(path)) << tarvo.errors().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return visibleWindowsTitled(QStringLiteral("Settings Could Not Be Read")) == 1; }, generousWaitMs));
        EXPECT_EQ(visibleWindowsTitled(QStringLiteral("Welcome to Tarvo")), 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        const QString kept = stored.value(keptUnder).toString();
        EXPECT_EQ(kept, record.isString() ? record.toString() : QStringLiteral("42"));
        EXPECT_FALSE(RunningTarvo::storedSettings().value(QStringLiteral("hasOnboarded")).toBool(true));
        EXPECT_TRUE(tarvo.quitsCleanly());
        EXPECT_EQ(tarvo.errors().count(keptUnder), 1) << tarvo.errors().toStdString();
    }
    QDir(folder).removeRecursively();
}

} // namespace
