#pragma once

#include <QString>
#include <QStringList>

// Runs one of the desktop's command-line tools: found on PATH, started with
// an argument list (never a shell), given a few seconds, and successful only
// when it exits normally with status 0.
class DesktopTool
{
public:
    DesktopTool() = delete;

    struct Output
    {
        bool ok = false;
        QString out;
        QString error; // a one-line reason when not ok
    };

    static Output run(const QString& program, const QStringList& arguments, int timeoutMs = 5000);

    // An absolute path without control characters: the only kind of path
    // handed to a tool.
    static bool isPlainAbsolutePath(const QString& path);
};
