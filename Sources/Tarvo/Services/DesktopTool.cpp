/*
 * Runs a command-line tool to its end and turns every outcome into an Output, with helpers for the
 * time-out text and for checking paths. run() looks the program up, starts it and waits in a local
 * event loop that the process or a deadline timer ends. The process state and error are then
 * checked in order: still running, never started, failed, succeeded.
 */
#include "Tarvo/Services/DesktopTool.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

DesktopTool::Output DesktopTool::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Output output;
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        output.error = program + QStringLiteral(" is not installed.");
        return output;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished, so without this the loop would wait for
    // the deadline. A crash does emit finished and needs nothing here.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start(executable, arguments);
    // Closes the tool's standard input, so a tool that reads it sees the end at once instead of
    // waiting.
    process.closeWriteChannel();
    deadline.start(timeoutMs);
    // Nothing is delivered before the loop runs, so no signal can be missed.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Gives the killed process up to a second to be gone before the QProcess is destroyed.
        process.waitForFinished(1000);
        output.timedOut = true;
        output.error = timeoutMessage(program, timeoutMs);
        return output;
    }
    if (process.error() == QProcess::FailedToStart) {
        output.error = program + QStringLiteral(" could not be started.");
        return output;
    }
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
        output.error = program + QStringLiteral(" failed") + (message.isEmpty() ? QString() : QStringLiteral(": ") + message)
            + QStringLiteral(".");
        return output;
    }
    output.ok = true;
    return output;
}

QString DesktopTool::timeoutMessage(const QString& who, int timeoutMs)
{
    // Rounds up to whole seconds, at least 1: 1500 ms gives 2499 / 1000 = 2, and 0 ms still reads
    // "1 second".
    const int seconds = qMax(1, (timeoutMs + 999) / 1000);
    return who + QStringLiteral(" did not answer within %1 %2.").arg(seconds).arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

bool DesktopTool::isPlainAbsolutePath(const QString& path)
{
    for (QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return path.startsWith(QLatin1Char('/'));
}
