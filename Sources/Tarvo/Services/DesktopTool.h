#pragma once

#include <QString>
#include <QStringList>

// Runs one of the desktop's command-line tools: found on PATH, started with
// an argument list (never a shell), given a few seconds, and successful only
// when it exits normally with status 0. While it waits, the caller's event
// loop keeps running (user input waits until the tool is done), so a tool
// that hangs never freezes the windows.
class DesktopTool
{
public:
    DesktopTool() = delete;

    struct Output
    {
        bool ok = false;
        bool timedOut = false; // the tool gave no answer within the time given
        QString out;
        QString error; // a one-line reason when not ok
    };

    static Output run(const QString& program, const QStringList& arguments, int timeoutMs = 5000);

    // "<who> did not answer within N seconds.": the one message for a time-out.
    static QString timeoutMessage(const QString& who, int timeoutMs);

    // An absolute path without control characters: the only kind of path
    // handed to a tool.
    static bool isPlainAbsolutePath(const QString& path);
};
