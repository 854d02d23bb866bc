// Loaded into a Qt program with LD_PRELOAD; the program needs no change.
//
// A watcher thread posts a probe to the GUI thread, waits until the GUI
// thread has run it, notes how long that took, rests 5 ms and posts the next.
// A GUI thread that is busy (or blocked) for N ms answers the probe posted at
// the start of that stretch about N ms late, so the longest wait is the
// longest stall, to within the 5 ms rest.
//
// TARVO_STALL_LOG names the report file. Every wait of 20 ms or more is
// appended at once as "stall <ms> at <ms since the application object>", so
// a killed process still leaves its report; the end of the event loop adds
// "longest <ms>".

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr qint64 reportedMs = 20;

class StallWatch final : public QThread
{
public:
    explicit StallWatch(QString path)
        : m_path(std::move(path))
    {
        m_clock.start();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_answer.notify_all();
        wait();
        write(QStringLiteral("longest %1\n").arg(m_longest));
    }

protected:
    void run() override
    {
        while (m_running) {
            {
                std::lock_guard lock(m_mutex);
                m_answered = false;
            }
            const qint64 sent = m_clock.elapsed();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    {
                        std::lock_guard lock(m_mutex);
                        m_answered = true;
                    }
                    m_answer.notify_all();
                },
                Qt::QueuedConnection);
            {
                std::unique_lock lock(m_mutex);
                m_answer.wait(lock, [this] { return m_answered || !m_running; });
            }
            if (!m_running)
                break;
            const qint64 waited = m_clock.elapsed() - sent;
            m_longest = std::max(m_longest, waited);
            if (waited >= reportedMs)
                write(QStringLiteral("stall %1 at %2\n").arg(waited).arg(sent));
            QThread::msleep(5);
        }
    }

private:
    void write(const QString& line)
    {
        QFile file(m_path);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8());
    }

    QString m_path;
    QElapsedTimer m_clock;
    std::atomic<bool> m_running { true };
    std::mutex m_mutex;
    std::condition_variable m_answer;
    bool m_answered = false;
    qint64 m_longest = 0;
};

void startWatch()
{
    const QString path = qEnvironmentVariable("TARVO_STALL_LOG");
    if (path.isEmpty())
        return;
    auto* watch = new StallWatch(path);
    // Stopped, never deleted: a probe may still wait in the queue.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [watch] { watch->stop(); });
    watch->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatch)
