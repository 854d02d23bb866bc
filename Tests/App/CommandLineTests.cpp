#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/SingleInstance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString exe = QStringLiteral("/usr/bin/tarvo");

} // namespace

// Which command lines start the application and which end at once, and how.
TEST(CommandLine, ChecksEveryKindOfArgument)
{
    struct Row
    {
        QStringList arguments;
        std::optional<int> exit;
        const char* printed; // expected in stdout (exit 0) or stderr (exit 2)
    };
    const Row rows[] = {
        {{}, std::nullopt, ""},
        {{"--skip-onboarding", "--open-settings", "--settings-tab", "2"}, std::nullopt, ""},
        {{"--effect", "rain", "--snow", "--show-menu"}, std::nullopt, ""},
        {{"--preview-santa", "--preview-stars", "--force-onboarding"}, std::nullopt, ""},
        // Qt's own display options reach Qt untouched.
        {{"-display", ":5", "-platform", "offscreen", "--sync"}, std::nullopt, ""},
        {{"--help"}, 0, "--open-settings"},
        {{"-h"}, 2, "-h"},
        {{"--snow", "--help"}, 0, "Usage: tarvo"},
        {{"--version"}, 0, "Tarvo "},
        {{"--snwo"}, 2, "snwo"},
        {{"--settings-tab"}, 2, "settings-tab"},
        {{"stray"}, 2, "stray"},
        // Values Tarvo cannot use are refused like unknown switches, naming
        // the usable ones; so is any one of several.
        {{"--effect", "blizzard"}, 2, "'blizzard' is not an effect; use one of: snow, rain, storm"},
        {{"--effect", "Rain"}, 2, "fireflies, clouds, clear."},
        {{"--effect=rain", "--effect", "hail"}, 2, "'hail'"},
        {{"--settings-tab", "7"}, 2, "'7' is not a settings tab; use 0-5 (0 General, 1 Weather,"},
        {{"--settings-tab", "abc"}, 2, "5 About"},
        {{"--settings-tab", "-1"}, 2, "'-1'"},
        {{"--settings-tab", ""}, 2, "0-5"},
        {{"--settings-tab", "99999999999999999999"}, 2, "0-5"},
        {{"--settings-tab", "+5", "--effect", "clear"}, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        const CommandLine::Outcome outcome = CommandLine::check(QStringList{exe} + row.arguments);
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(outcome.exitCode, row.exit);
        const QString& printed = row.exit == 2 ? outcome.error : outcome.output;
        EXPECT_TRUE(printed.contains(QString::fromUtf8(row.printed))) << printed.toStdString();
        if (!row.exit) {
            EXPECT_TRUE(outcome.output.isEmpty() && outcome.error.isEmpty());
        }
    }
}

// What a later launch hands to the running Tarvo: each of its own switches
// once, where it first appears, with its first value; Qt's options left out.
TEST(CommandLine, SwitchesToHandOverKeepWhatDecidesEach)
{
    const QStringList arguments = {exe,
                                   QStringLiteral("-display"),
                                   QStringLiteral(":5"),
                                   QStringLiteral("--snow"),
                                   QStringLiteral("--effect=rain"),
                                   QStringLiteral("-sync"),
                                   QStringLiteral("--snow"),
                                   QStringLiteral("--effect"),
                                   QStringLiteral("storm"),
                                   QStringLiteral("-settings-tab"),
                                   QStringLiteral("1"),
                                   QStringLiteral("--settings-tab"),
                                   QStringLiteral("4"),
                                   QStringLiteral("--open-settings")};
    const CommandLine::Outcome outcome = CommandLine::check(arguments);
    ASSERT_FALSE(outcome.exitCode);
    EXPECT_EQ(outcome.switches, (QStringList{QStringLiteral("--snow"), QStringLiteral("--effect"), QStringLiteral("rain"),
                                             QStringLiteral("--settings-tab"), QStringLiteral("1"),
                                             QStringLiteral("--open-settings")}));
    EXPECT_TRUE(CommandLine::check({exe}).switches.isEmpty());

    // A tab written with any padding the check accepts is handed on plainly,
    // so every accepted command line fits what the running Tarvo reads.
    const QString padded = QStringLiteral("+") + QString(5000, u'0') + QStringLiteral("3");
    const CommandLine::Outcome longest = CommandLine::check(
        {exe, QStringLiteral("--settings-tab"), padded, QStringLiteral("--effect"), QStringLiteral("fireflies"),
         QStringLiteral("--open-settings"), QStringLiteral("--show-menu"), QStringLiteral("--skip-onboarding"),
         QStringLiteral("--force-onboarding"), QStringLiteral("--snow"), QStringLiteral("--preview-santa"),
         QStringLiteral("--preview-stars")});
    ASSERT_FALSE(longest.exitCode);
    EXPECT_EQ(longest.switches.mid(0, 2), (QStringList{QStringLiteral("--settings-tab"), QStringLiteral("3")}));
    EXPECT_LE(SingleInstance::request(longest.switches).size(), SingleInstance::maxLineBytes);
}

// A refused value is named by its start, not echoed whole.
TEST(CommandLine, RefusedLongValuesAreEchoedShort)
{
    const QString huge(100 * 1024, u'x');
    for (const QStringList& arguments : {QStringList{QStringLiteral("--effect"), huge},
                                         QStringList{QStringLiteral("--settings-tab"), huge}, QStringList{huge},
                                         QStringList{QStringLiteral("--") + huge}}) {
        const CommandLine::Outcome outcome = CommandLine::check(QStringList{exe} + arguments);
        EXPECT_EQ(outcome.exitCode, CommandLine::usageErrorExit);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("xxxxxxxxxx...")));
        EXPECT_LT(outcome.error.size(), 1000);
    }
}

TEST(CommandLine, UsageListsEverySwitchWithinEightyColumns)
{
    const QString usage = CommandLine::usage();
    for (const CommandLine::Switch& s : CommandLine::switches())
        EXPECT_TRUE(usage.contains(QStringLiteral("--") + s.name)) << s.name.toStdString();
    for (const QString& line : usage.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    EXPECT_TRUE(usage.contains(QStringLiteral("snow, ")));
}

// The real executable, with no display at all: help and a mistyped switch
// both end at once without starting anything, and a start that would need
// a display ends with a word on why.
TEST(TarvoProcess, HelpAndUnknownSwitchExitBeforeStarting)
{
    const QString tarvo = QStringLiteral(TARVO_TEST_BINARY_DIR "/Sources/Tarvo/tarvo");
    if (!QFileInfo::exists(tarvo))
        GTEST_SKIP() << "tarvo is not built in this tree";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));

    struct Row
    {
        QStringList arguments;
        int exit;
        QString out;
        QString err;
    };
    const Row rows[] = {
        {{QStringLiteral("--help")}, 0, QStringLiteral("--settings-tab N"), QString()},
        {{QStringLiteral("--no-such-switch")}, 2, QString(), QStringLiteral("no-such-switch")},
        {{QStringLiteral("--effect"), QStringLiteral("blizzard")}, 2, QString(), QStringLiteral("snow, rain")},
        {{QStringLiteral("--settings-tab"), QStringLiteral("7")}, 2, QString(), QStringLiteral("0-5")},
        // A first start with no display to show on says so and fails; Qt
        // would abort.
        {{}, 1, QString(), QStringLiteral("tarvo: no display is set (DISPLAY is empty). Tarvo shows on an X11 desktop")},
        {{QStringLiteral("-display"), QStringLiteral(":4321"), QStringLiteral("--snow")}, 1, QString(),
         QStringLiteral("the X display ':4321' cannot be opened")},
    };
    for (const Row& row : rows) {
        const std::string named = row.arguments.join(QLatin1Char(' ')).toStdString();
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tarvo, row.arguments);
        ASSERT_TRUE(process.waitForFinished(30'000)) << named;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), row.exit) << named;
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(out.contains(row.out)) << out.toStdString();
        EXPECT_TRUE(err.contains(row.err)) << err.toStdString();
        EXPECT_TRUE((row.exit == 0 ? err : out).isEmpty()) << out.toStdString() << err.toStdString();
        // Nothing started: no settings, no instance socket.
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/tarvo-instance")));
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/config/Tarvo")));
    }
}
