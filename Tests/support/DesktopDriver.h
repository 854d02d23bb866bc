#pragma once

// Driving the test display from outside, as a person would: the pointer and
// the keyboard through xdotool. Every command is given a generous time to
// finish and is killed after it, so a wedged tool fails the step instead of
// hanging the test. xdotool closes its connection with a round trip, so once
// a command returns the server has acted on it, and the next command from
// another process comes after it.
#include <QPoint>
#include <QPointF>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace DesktopDriver {

inline constexpr int commandTimeoutMs = 30000;

// Runs a program to its end; true when it exits with 0 within the time.
inline bool run(const QString& program, const QStringList& arguments, int timeoutMs = commandTimeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs a program to its end and returns what it printed, trimmed; empty
// when it did not finish within the time (it is killed then).
inline QString output(const QString& program, const QStringList& arguments, int timeoutMs = commandTimeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

inline bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// Moves the pointer to a point in root pixels (Qt's coordinates, y down).
inline bool moveTo(const QPoint& p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

inline bool moveTo(const QPointF& p)
{
    return moveTo(QPoint(int(p.x()), int(p.y())));
}

inline bool press(int button = 1)
{
    return xdotool({QStringLiteral("mousedown"), QString::number(button)});
}

inline bool release(int button = 1)
{
    return xdotool({QStringLiteral("mouseup"), QString::number(button)});
}

inline bool click(int button = 1)
{
    return xdotool({QStringLiteral("click"), QString::number(button)});
}

inline bool clickAt(const QPoint& p, int button = 1)
{
    return moveTo(p) && click(button);
}

inline bool key(const QString& name)
{
    return xdotool({QStringLiteral("key"), name});
}

} // namespace DesktopDriver
