// Loaded into a Qt program with LD_PRELOAD; the program needs no change.
//
// A watcher thread posts a probe to the GUI thread, waits until the GUI
// thread has run it, notes how long that took, rests 5 ms and posts the next.
// A GUI thread that is busy (or blocked) for N ms answers the probe posted at
// the start of that stretch about N ms late, so the longest wait is the
// longest stall, to within the 5 ms rest.
//
// On a loaded machine a wait also holds the time the GUI thread was ready but
// had no CPU, which says nothing about the program. So beside each wait the
// watcher reads the GUI thread's own CPU clock at both ends: the CPU time the
// GUI thread spent in that stretch ("busy") is the work that kept the probe
// waiting, whatever the load.
//
// The end of a stretch is read on the GUI thread as it reaches the probe,
// not when the watcher wakes to hear of it: on a loaded machine the watcher
// itself may wait long for a CPU, and that wait is none of the GUI thread's.
//
// The kernel's count of the time the GUI thread spent ready to run but
// waiting for a CPU (/proc/.../schedstat, where the kernel keeps it) is read
// the same way ("queued"). What is neither busy nor queued the thread spent
// blocked: in a system call, on the X server, on a lock.
//
// TARVO_STALL_LOG names the report file. Every wait of 20 ms or more is
// appended at once as "stall <ms> at <ms since the application object> busy
// <ms> queued <ms>" (queued -1 when the kernel does not keep the count), so
// a killed process still leaves its report; the end of the event
// loop adds "longest <ms>" and "busiest <ms>". The first line, "clock <ms>
// <ms>", is the application object's time on CLOCK_REALTIME (`date +%s%3N`)
// and on CLOCK_MONOTONIC (perf record -k CLOCK_MONOTONIC), to line the report
// up with a script's steps or a trace.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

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
    StallWatch(QString path, clockid_t guiClock, pid_t guiThread)
        : m_path(std::move(path))
        , m_guiClock(guiClock)
        , m_schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(guiThread).toLocal8Bit())
    {
        m_clock.start();
        timespec wall {};
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &wall);
        clock_gettime(CLOCK_MONOTONIC, &now);
        write(QStringLiteral("clock %1 %2\n")
                  .arg(qint64(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000)
                  .arg(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000));
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_answer.notify_all();
        wait();
        write(QStringLiteral("longest %1\nbusiest %2\n").arg(m_longest).arg(m_busiest / 1000));
    }

protected:
    void run() override
    {
        while (m_running) {
            {
                std::lock_guard lock(m_mutex);
                m_answered = false;
            }
            const qint64 cpuSent = guiCpuUs();
            const qint64 queuedSent = guiQueuedUs();
            const qint64 sent = m_clock.elapsed();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    // Read on the GUI thread as it reaches the probe, so the
                    // stretch ends where its work ended.
                    const qint64 at = m_clock.elapsed();
                    const qint64 cpu = guiCpuUs();
                    const qint64 queued = guiQueuedUs();
                    {
                        std::lock_guard lock(m_mutex);
                        m_answered = true;
                        m_answeredAt = at;
                        m_cpuAnswered = cpu;
                        m_queuedAnswered = queued;
                    }
                    m_answer.notify_all();
                },
                Qt::QueuedConnection);
            qint64 answeredAt = 0;
            qint64 cpuAnswered = 0;
            qint64 queuedAnswered = 0;
            {
                std::unique_lock lock(m_mutex);
                m_answer.wait(lock, [this] { return m_answered || !m_running; });
                answeredAt = m_answeredAt;
                cpuAnswered = m_cpuAnswered;
                queuedAnswered = m_queuedAnswered;
            }
            if (!m_running)
                break;
            const qint64 waited = answeredAt - sent;
            const qint64 busyUs = (cpuSent >= 0 && cpuAnswered >= 0) ? std::max<qint64>(0, cpuAnswered - cpuSent) : 0;
            const qint64 queuedMs = (queuedSent >= 0 && queuedAnswered >= 0)
                ? std::max<qint64>(0, queuedAnswered - queuedSent) / 1000
                : -1;
            m_longest = std::max(m_longest, waited);
            m_busiest = std::max(m_busiest, busyUs);
            if (waited >= reportedMs)
                write(QStringLiteral("stall %1 at %2 busy %3 queued %4\n")
                          .arg(waited)
                          .arg(sent)
                          .arg(busyUs / 1000)
                          .arg(queuedMs));
            QThread::msleep(5);
        }
    }

private:
    // The GUI thread's CPU time in microseconds, or -1 when unreadable.
    qint64 guiCpuUs() const
    {
        timespec now {};
        if (clock_gettime(m_guiClock, &now) != 0)
            return -1;
        return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }

    // The GUI thread's time ready but without a CPU, in microseconds (the
    // second figure of schedstat, in nanoseconds), or -1 when unreadable.
    qint64 guiQueuedUs() const
    {
        FILE* file = std::fopen(m_schedstat.constData(), "r");
        if (!file)
            return -1;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
        std::fclose(file);
        return read == 2 ? qint64(waiting / 1000) : -1;
    }

    void write(const QString& line)
    {
        QFile file(m_path);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8());
    }

    QString m_path;
    clockid_t m_guiClock;
    QByteArray m_schedstat;
    QElapsedTimer m_clock;
    std::atomic<bool> m_running { true };
    std::mutex m_mutex;
    std::condition_variable m_answer;
    bool m_answered = false;
    qint64 m_answeredAt = 0;
    qint64 m_cpuAnswered = 0;
    qint64 m_queuedAnswered = 0;
    qint64 m_longest = 0;
    qint64 m_busiest = 0;
};

void startWatch()
{
    const QString path = qEnvironmentVariable("TARVO_STALL_LOG");
    if (path.isEmpty())
        return;
    // Runs on the GUI thread, inside the application object's constructor.
    clockid_t guiClock {};
    if (pthread_getcpuclockid(pthread_self(), &guiClock) != 0)
        return;
    auto* watch = new StallWatch(path, guiClock, pid_t(syscall(SYS_gettid)));
    // Stopped, never deleted: a probe may still wait in the queue.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [watch] { watch->stop(); });
    watch->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatch)
