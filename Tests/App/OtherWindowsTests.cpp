#include "Tarvo/App/OtherWindows.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10'000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString wmState(const QString& window)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
}

bool isIconic(const QString& window)
{
    return wmState(window).contains(QStringLiteral("Iconic"));
}

// Another application's window on the test display, under its window manager.
TEST(OtherWindows, HideOthersMinimisesThemAndShowAllBringsThemBack)
{
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("TarvoOtherApp"),
                                             QStringLiteral("an ordinary window")});
    ASSERT_TRUE(other.waitForStarted(10'000));
    const QString window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                           QStringLiteral("--name"), QStringLiteral("^TarvoOtherApp$")})
                               .section(u'\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wmState(window).contains(QStringLiteral("Normal")); }, 10'000));

    OtherWindows::shared().minimizeOthers();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isIconic(window); }, 10'000));

    OtherWindows::shared().restoreMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isIconic(window); }, 10'000));

    other.kill();
    other.waitForFinished(5000);
}

} // namespace
