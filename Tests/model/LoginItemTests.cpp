/*
 * Exercises an autostart desktop entry from writing to removal: a LoginItem writes it, status()
 * reads it back, and LaunchAtLogin::set() acts on that status. The fixture tests keep the entry in
 * a temporary folder and change it on disk between calls, so the item has to judge the file as it
 * stands and not what it wrote earlier. Other tests feed text straight to the Exec parser and the
 * link-name helper. One test works on the standard entry under XDG_CONFIG_HOME, so that variable
 * must name a test folder before the program starts.
 */
#include "Tarvo/Model/LaunchAtLogin.h"
#include "platform/login/LoginItem.h"
#include "support/Patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh folder, which QTemporaryDir removes with the fixture, so no test meets an
// entry left by another.
class LoginItemTest : public testing::Test
{
protected:
    // The autostart folder is not made here. Registering has to create it, which FailureIsReported
    // relies on to provoke an error.
    QString desktopFile() const { return m_dir.path() + QStringLiteral("/autostart/tarvo.desktop"); }

    // Gives the raw text after the first line that starts with the key and an equals sign, with
    // escapes left in place. Matching at the start of the line keeps a search for Exec from
    // stopping at TryExec. Group headers are ignored, and a key that is absent gives the same
    // result as an empty value.
    static QString value(const QString& entry, const QString& key)
    {
        for (const QString& line : entry.split(u'\n')) {
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        return {};
    }
    static QString execLine(const QString& entry) { return value(entry, QStringLiteral("Exec")); }

    // Edits the entry behind the item's back. The replacement applies wherever the text occurs,
    // also in the middle of a line, so "Exec=" matches inside "TryExec=" too. If the text is not
    // found, the file is written back unchanged with no error. A failed ASSERT leaves this helper
    // but not the calling test.
    void rewrite(const QString& from, const QString& to) const
    {
        QFile file(desktopFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll()).replace(from, to);
        file.close();
        // An open QFile cannot be opened again, hence the close before this. Truncating drops the
        // old tail when the new text is shorter, and the destructor flushes the text before the
        // caller looks at the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QTemporaryDir m_dir{QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME")) + QStringLiteral("/login-XXXXXX")};
};

} // namespace

// Takes paths with characters that have a meaning in an Exec value through writing and parsing,
// and checks that each comes back unchanged.
TEST_F(LoginItemTest, ExecQuotingSurvivesAwkwardPaths)
{
    // An empty result means the tool is not installed. The round trips still run for each path
    // then, and the test is marked as skipped at the end.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString paths[] = {
        QStringLiteral("/opt/My Apps/tarvo"),
        QStringLiteral("/opt/\"quoted\"/tarvo"),
        QStringLiteral("/opt/100%/tarvo"),
        QStringLiteral("/opt/$HOME/`x`/tarvo"),
        QStringLiteral("/opt/back\\slash/tarvo"),
        QStringLiteral("/opt/%f %U/tarvo"),
    };
    for (const QString& path : paths) {
        LoginItem item(desktopFile(), path);
        ASSERT_TRUE(item.registerItem());
        const QString exec = execLine(item.desktopEntry());
        // One argument must come back, equal to the path. A space must not split it, and the "%f
        // %U" in the last path must survive as plain text, although an unescaped field code is
        // dropped by the parser.
        EXPECT_EQ(LoginItem::splitExec(exec), QStringList{path}) << exec.toStdString();
        // TryExec names the same program, as a plain key-file string: a
        // session skips the entry once that file is gone.
        EXPECT_EQ(value(item.desktopEntry(), QStringLiteral("TryExec")), QString(path).replace(u'\\', QStringLiteral("\\\\")));

        if (validator.isEmpty())
            continue;
        QProcess validate;
        validate.start(validator, {desktopFile()});
        // False if the tool did not start or ran out of time, so the exit code is read only from a
        // finished run.
        ASSERT_TRUE(validate.waitForFinished(generousWaitMs));
        EXPECT_EQ(validate.exitCode(), 0) << path.toStdString() << ": "
                                          << validate.readAllStandardOutput().toStdString();
        // The message streamed above is built only when that check fails, so after a good exit
        // code the output is still unread here.
        EXPECT_FALSE(validate.readAllStandardOutput().contains("error"));
    }
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
}

// Takes one item through its states in order. Each step starts from the file the step before it
// left, so the steps cannot be reordered.
TEST_F(LoginItemTest, SetFollowsTheStatus)
{
    LoginItem item(desktopFile(), QStringLiteral("/usr/bin/tarvo"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Turning off what was never on succeeds and must not create the file.
    EXPECT_TRUE(LaunchAtLogin::set(item, false)); // nothing to do
    EXPECT_FALSE(QFile::exists(desktopFile()));

    EXPECT_TRUE(LaunchAtLogin::set(item, true));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    // Already enabled: not written again.
    rewrite(QStringLiteral("Terminal=false"), QStringLiteral("Terminal=false\n# marker"));
    EXPECT_TRUE(LaunchAtLogin::set(item, true));
    QFile kept(desktopFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The marker is a comment line that registering does not produce, so finding it shows that the
    // second set(true) left the file alone.
    EXPECT_TRUE(kept.readAll().contains("# marker"));

    // Hidden by the desktop's own settings: counts as off, so on rewrites it.
    rewrite(QStringLiteral("Terminal=false"), QStringLiteral("Terminal=false\nHidden=true"));
    EXPECT_EQ(item.status(), LoginItem::Status::disabled);
    // A hidden entry already counts as off, so turning it off succeeds without deleting the file.
    // Turning it on afterwards has to replace the entry, because Hidden=true would keep it
    // disabled.
    EXPECT_TRUE(LaunchAtLogin::set(item, false));
    EXPECT_TRUE(QFile::exists(desktopFile()));
    EXPECT_TRUE(LaunchAtLogin::set(item, true));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    // An entry for this program without TryExec (written by an older
    // version) is written again, now with it.
    rewrite(QStringLiteral("TryExec=/usr/bin/tarvo\n"), QString());
    // The Exec line still names this program, so the missing TryExec is enough to change the
    // status from enabled to otherCopy.
    EXPECT_EQ(item.status(), LoginItem::Status::otherCopy);
    EXPECT_TRUE(LaunchAtLogin::set(item, true));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    QFile rewritten(desktopFile());
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    // Read from the disk and not through the item, to prove that the new line reached the file.
    EXPECT_EQ(value(QString::fromUtf8(rewritten.readAll()), QStringLiteral("TryExec")), QStringLiteral("/usr/bin/tarvo"));

    EXPECT_TRUE(LaunchAtLogin::set(item, false));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(LoginItemTest, FailureIsReported)
{
    // The autostart folder cannot be made where a file stands.
    QFile blocker(m_dir.path() + QStringLiteral("/autostart"));
    // Opening for writing creates the empty file that takes the folder's name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item(desktopFile(), QStringLiteral("/usr/bin/tarvo"));
    QString error;
    // The failure comes back twice: as the return value and as text through the optional last
    // argument.
    EXPECT_FALSE(LaunchAtLogin::set(item, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Uses no fixture, because the calls without an item work on the standard entry of the whole test
// process. It expects that entry to be absent at the start, and removes it at the end so that a
// repeated run finds the same state.
TEST(LoginItem, StandardEntryLivesInXdgAutostart)
{
    EXPECT_EQ(LoginItem::standardPath(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart/tarvo.desktop"));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    ASSERT_TRUE(LaunchAtLogin::set(true));
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    ASSERT_TRUE(LaunchAtLogin::set(false));
    EXPECT_FALSE(QFile::exists(LoginItem::standardPath()));
}

TEST(LoginItem, SplitExecRejectsMalformedText)
{
    EXPECT_EQ(LoginItem::splitExec(QStringLiteral("tarvo --snow")), QStringList({"tarvo", "--snow"}));
    // The quotes hold the path together despite its space, and %U disappears because it is a
    // placeholder for URLs and not an argument.
    EXPECT_EQ(LoginItem::splitExec(QStringLiteral("\"/a b/tarvo\" %U")), QStringList({"/a b/tarvo"}));
    // Malformed text gives no list at all, which differs from a list without arguments.
    EXPECT_FALSE(LoginItem::splitExec(QStringLiteral("\"unterminated")));
    // The parsed text holds two backslashes before the q. Key-file unescaping turns them into one,
    // and a backslash before q is no valid escape inside a quoted argument.
    EXPECT_FALSE(LoginItem::splitExec(QStringLiteral("\"bad \\\\q escape\"")));
}

// Checks what counts as enabled when the entry starts something other than this program, and what
// switching on and off then does to it.
TEST_F(LoginItemTest, EntryStartingAnotherCopy)
{
    // Two programs that exist: this one, and a copy in a build folder.
    const QString ours = m_dir.path() + QStringLiteral("/usr/bin/tarvo");
    const QString buildCopy = m_dir.path() + QStringLiteral("/build/Sources/Tarvo/tarvo");
    for (const QString& program : {ours, buildCopy}) {
        QDir().mkpath(QFileInfo(program).absolutePath());
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An empty file marked executable is enough to play a program here, as nothing in this
        // test runs it.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // One Exec value, whether this copy may take over from others, and the status expected before
    // set() is called.
    struct Case {
        QString exec;             // the Exec value found in the entry
        bool replacesOtherCopies; // this copy is installed
        LoginItem::Status status;
    };
    // Additional arguments after our own path do not make it another copy. The same build copy
    // appears twice to show that the flag alone decides between enabled and otherCopy.
    const Case cases[] = {
        {LoginItem::quoteExecArgument(ours), false, LoginItem::Status::enabled},
        {LoginItem::quoteExecArgument(ours), true, LoginItem::Status::enabled},
        {LoginItem::quoteExecArgument(ours) + QStringLiteral(" --snow"), true, LoginItem::Status::enabled},
        // Another copy that still exists stays, unless this copy is installed.
        {LoginItem::quoteExecArgument(buildCopy), false, LoginItem::Status::enabled},
        {LoginItem::quoteExecArgument(buildCopy), true, LoginItem::Status::otherCopy},
        // A program that is gone, or no program at all, starts nothing.
        {QStringLiteral("/gone/build/tarvo"), false, LoginItem::Status::otherCopy},
        {QStringLiteral("tarvo-not-on-any-path"), false, LoginItem::Status::otherCopy},
        {QStringLiteral("\"unterminated"), false, LoginItem::Status::otherCopy},
        {QString(), false, LoginItem::Status::otherCopy},
        // A program found on the PATH is another copy that exists.
        {QStringLiteral("sh"), false, LoginItem::Status::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec.toStdString() + (c.replacesOtherCopies ? " (installed)" : ""));
        LoginItem item(desktopFile(), ours, c.replacesOtherCopies);
        // Each round starts from a newly written entry, since the round before ended with its
        // removal.
        ASSERT_TRUE(item.registerItem());
        rewrite(QStringLiteral("Exec=") + LoginItem::quoteExecArgument(ours), QStringLiteral("Exec=") + c.exec);
        EXPECT_EQ(item.status(), c.status);

        // On: an entry starting another copy is written again, for this one.
        ASSERT_TRUE(LaunchAtLogin::set(item, true));
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
        QFile file(desktopFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString exec = execLine(QString::fromUtf8(file.readAll()));
        // The entry changes only where the status was otherCopy. For the build copy that means our
        // path when this copy is installed, and the build copy's own path otherwise.
        EXPECT_EQ(exec, c.status == LoginItem::Status::otherCopy ? LoginItem::quoteExecArgument(ours) : c.exec);
        file.close();

        // Off: removed whichever program it starts.
        rewrite(QStringLiteral("Exec=") + exec, QStringLiteral("Exec=") + c.exec);
        // Unlike a hidden entry, one with status otherCopy is deleted when switched off.
        ASSERT_TRUE(LaunchAtLogin::set(item, false));
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    }
}

// Linux appends " (deleted)" to the target of a process's executable link once the file has been
// removed or replaced, as an upgrade does. These checks cover when that suffix is taken off.
TEST_F(LoginItemTest, RunningExecutableAfterAnUpgrade)
{
    const QString replaced = m_dir.path() + QStringLiteral("/tarvo");
    const QString oddName = m_dir.path() + QStringLiteral("/odd (deleted)");
    QFile odd(oddName);
    // Opening creates the file, and its existence is what lets the suffix stay. The path in
    // replaced is never created, so there the suffix goes.
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // A program replaced on disk is named as the new one at its path.
    EXPECT_EQ(LoginItem::executableFromLink(replaced + QStringLiteral(" (deleted)")), replaced);
    EXPECT_EQ(LoginItem::executableFromLink(QStringLiteral("/usr/bin/tarvo (deleted)")), QStringLiteral("/usr/bin/tarvo"));
    // A file that is really called so keeps its name.
    EXPECT_EQ(LoginItem::executableFromLink(oddName), oddName);
    EXPECT_EQ(LoginItem::executableFromLink(QStringLiteral("/usr/bin/tarvo")), QStringLiteral("/usr/bin/tarvo"));
    // Without a link target the bare program name is the fallback.
    EXPECT_EQ(LoginItem::executableFromLink(QString()), QStringLiteral("tarvo"));
    EXPECT_EQ(LoginItem::runningExecutable(), QCoreApplication::applicationFilePath());
}
