#include "Tarvo/Services/DesktopTool.h"

#include <QProcess>
#include <QStandardPaths>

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
    process.start(executable, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        output.error = program + QStringLiteral(" could not be started.");
        return output;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        output.error = program + QStringLiteral(" did not answer in time.");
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

bool DesktopTool::isPlainAbsolutePath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    for (QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
