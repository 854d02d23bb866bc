/*
 * Looks the program up on the PATH, starts it with a fixed geometry and hands the process to the
 * caller, whose pointer owns it: destroying a QProcess kills its program.
 */
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

// trayer, a small X11 tray, along the top right of the test display; null
// when it is not installed.
inline std::unique_ptr<QProcess> startTrayer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        return nullptr;
    auto tray = std::make_unique<QProcess>();
    tray->start(QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                 QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                 QStringLiteral("120"), QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                 QStringLiteral("--height"), QStringLiteral("28"), QStringLiteral("--SetDockType"),
                 QStringLiteral("true"), QStringLiteral("--tint"), QStringLiteral("0x202733"),
                 QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                 QStringLiteral("0")});
    // Blocks until the process has started, so the caller can go on at once; its window may still
    // not be mapped by then.
    tray->waitForStarted();
    return tray;
}
