/*
 * Checks minimising and restoring against a real window owned by a separate process. The test
 * starts xmessage, finds its window with xdotool, then follows the WM_STATE text that xprop prints
 * while OtherWindows acts. The window manager changes that state in its own time, so each change
 * is polled for.
 */
#include "Tarvo/App/OtherWindows.h"
#include "platform/x11/X11Display.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString wmState(const QString& window)
{
    return DesktopDriver::output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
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
    ASSERT_TRUE(other.waitForStarted(generousWaitMs));
    // The --sync switch makes xdotool wait for the window to exist; section() keeps the first id
    // if several lines come back.
    const QString window =
        DesktopDriver::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                          QStringLiteral("--name"), QStringLiteral("^TarvoOtherApp$")})
            .section(u'\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    // Without a managed, normal window first, the later change to Iconic would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wmState(window).contains(QStringLiteral("Normal")); }, generousWaitMs));

    OtherWindows windows(processDisplay());
    windows.minimizeOthers();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isIconic(window); }, generousWaitMs));

    windows.restoreMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isIconic(window); }, generousWaitMs));

    other.kill();
    other.waitForFinished(5000);
}

} // namespace
