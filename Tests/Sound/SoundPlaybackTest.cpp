// End to end through a sound server of the test's own: the engine plays
// real files on QSoundEffect into the server's only sink, a null sink, and
// the sink's monitor shows whether sound flows. Other tests play sound on the
// shared test server at the same time; none of it can reach this one.
//
// Nothing here is timed by the clock: the monitor is read in lengths of
// sound (a quarter second of samples is a quarter second of what the sink
// played, however late it arrives on a busy machine), and each change is
// awaited chunk by chunk with a generous limit.
#include "Tarvo/Sound/SoundEffectPlayer.h"
#include "Tarvo/Sound/SoundEngine.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "core/Clock.h"
#include "support/Patience.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

QString pactl(const QStringList& arguments)
{
    QProcess process;
    // The listing is parsed, so it must not be translated.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForStarted(generousWaitMs) || !process.waitForFinished(generousWaitMs)) {
        process.kill();
        process.waitForFinished(generousWaitMs);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PulseAudio server for this test alone, with one null sink. The process
// talks to it (and only to it) from the moment it is up: Qt's sound backend
// connects on first use, after that.
class PrivateServer
{
public:
    static constexpr const char* sinkName = "tarvo_sound_test";

    PrivateServer()
    {
        if (!m_dir.isValid())
            return;
        const QString socket = m_dir.path() + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        // Off the session bus, where the shared server holds PulseAudio's name.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
                        QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"), QStringLiteral("-n"),
                        QStringLiteral("--load=module-null-sink sink_name=%1").arg(QLatin1String(sinkName)),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
        if (!m_server.waitForStarted(generousWaitMs))
            return;
        qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
        m_up = QTest::qWaitFor(
            [&] {
                return m_server.state() == QProcess::Running
                    && pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains(QLatin1String(sinkName));
            },
            generousWaitMs);
    }
    ~PrivateServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(generousWaitMs))
            m_server.kill();
        m_server.waitForFinished(generousWaitMs);
    }

    bool isUp() const { return m_up; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_up = false;
};

// Records a sink's monitor for as long as it lives.
class Monitor
{
public:
    explicit Monitor(const QString& sinkName)
        : m_sinkName(sinkName)
    {
    }

    // Starts the recorder and waits for its first samples (a client with a
    // fresh home can take a while to get going).
    bool start()
    {
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("-d"), m_sinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                          QStringLiteral("--latency-msec=50")});
        if (!m_recorder.waitForStarted(generousWaitMs))
            return false;
        return QTest::qWaitFor([&] { return m_recorder.bytesAvailable() > 0; }, generousWaitMs);
    }

    ~Monitor()
    {
        m_recorder.terminate();
        if (!m_recorder.waitForFinished(generousWaitMs))
            m_recorder.kill();
        m_recorder.waitForFinished(generousWaitMs);
    }

    // Drops what was recorded so far: the next chunk is sound played from now on.
    void skip() { m_recorder.readAllStandardOutput(); }

    // The RMS (in 16-bit steps) of the next `ms` of sound the sink plays;
    // -1 when the monitor gives nothing for a long time.
    double chunk(int ms = 250) { return read(ms); }

    // Reads chunk after chunk until one passes `test`; that chunk's RMS, or
    // the last one read when none did within the limit.
    double until(const std::function<bool(double)>& test)
    {
        double rms = -1.0;
        QDeadlineTimer deadline(generousWaitMs);
        while (!deadline.hasExpired()) {
            rms = chunk();
            if (rms >= 0.0 && test(rms))
                break;
        }
        return rms;
    }

    // Reads until the sink has been silent for `ms` in a row and returns the
    // last chunk's RMS, or the loudest chunk of the last stretch when it never
    // settled within the limit. A starved stream leaves short gaps, and the
    // pipe can still hold sound from before a stop: one quiet chunk proves
    // nothing, a second of quiet does.
    double settlesSilent(int ms = 1000)
    {
        QDeadlineTimer deadline(generousWaitMs);
        int quietFor = 0;
        double loudest = 0.0;
        while (!deadline.hasExpired()) {
            const double rms = chunk();
            if (rms < 0.0)
                return rms;
            if (rms >= 2.0) {
                quietFor = 0;
                loudest = rms;
                continue;
            }
            quietFor += 250;
            if (quietFor >= ms)
                return rms;
        }
        return loudest;
    }

private:
    double read(int ms)
    {
        const qsizetype wanted = qsizetype(44100) * 2 * 2 * ms / 1000;
        QByteArray pcm;
        QDeadlineTimer deadline(generousWaitMs);
        while (pcm.size() < wanted) {
            if (deadline.hasExpired())
                return -1.0;
            QTest::qWait(20);
            pcm += m_recorder.read(wanted - pcm.size());
        }
        double sum = 0.0;
        const qsizetype count = pcm.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
            sum += v * v;
        }
        return std::sqrt(sum / double(count));
    }

    QString m_sinkName;
    QProcess m_recorder;
};

const auto loud = [](double rms) { return rms > 100.0; };
const auto silent = [](double rms) { return rms < 2.0; };

TEST(SoundPlayback, BedsSoundThroughTheServerAndFallSilentWhenPausedAndStopped)
{
    PrivateServer server;
    ASSERT_TRUE(server.isUp()) << "no sound server of the test's own (is pulseaudio installed?)";
    ResourceLocator::setRootForTesting(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    ASSERT_TRUE(ResourceLocator::audio(QStringLiteral("amb_wind"))) << "the audio recipe has not run";
    ASSERT_EQ(QMediaDevices::defaultAudioOutput().id(), QByteArray(PrivateServer::sinkName));

    Monitor monitor(QString::fromLatin1(PrivateServer::sinkName));
    ASSERT_TRUE(monitor.start()) << "the monitor gives no samples";
    const double quiet = monitor.chunk(500);
    ASSERT_GE(quiet, 0.0) << "nothing recorded from the monitor";
    EXPECT_TRUE(silent(quiet)) << "the sink is not silent to begin with: " << quiet;

    SoundEngine engine(Clock::system(), &SoundEffectPlayer::create);
    // Wind and fire at 0.55: about -35 dBFS each once faded in, some 600 steps RMS.
    engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(engine.loadedLoops(), (QStringList{QStringLiteral("amb_fire"), QStringLiteral("amb_wind")}));
    const double playing = monitor.until(loud);
    std::printf("RMS quiet %.1f, beds playing %.1f\n", quiet, playing);
    EXPECT_TRUE(loud(playing)) << playing;

    engine.setPaused(true);
    // The apply that keeps coming while the screens sleep.
    engine.setEnabled(true);
    engine.setVolume(0.55);
    engine.update(SceneID::winterCabin, SceneVariant::night, EffectID::snow);
    // Silent once the pause has reached the sink, and silent after that.
    const double paused = monitor.settlesSilent();
    const double stillPaused = monitor.chunk(700);
    std::printf("RMS paused %.1f, then %.1f\n", paused, stillPaused);
    EXPECT_TRUE(silent(paused)) << paused;
    EXPECT_TRUE(silent(stillPaused)) << stillPaused;

    engine.setPaused(false);
    const double resumed = monitor.until(loud);
    std::printf("RMS resumed %.1f\n", resumed);
    EXPECT_TRUE(loud(resumed)) << resumed;

    engine.stopAll();
    monitor.skip();
    const double stopped = monitor.settlesSilent();
    const double stillStopped = monitor.chunk(700);
    std::printf("RMS stopped %.1f, then %.1f\n", stopped, stillStopped);
    EXPECT_TRUE(silent(stopped)) << stopped;
    EXPECT_TRUE(silent(stillStopped)) << stillStopped;

    // A cue plays on its own, once.
    monitor.skip();
    engine.playCue(QStringLiteral("cue_chime"));
    EXPECT_EQ(engine.cuePlayerCount(), 1);
    const double chime = monitor.until(loud);
    std::printf("RMS chime %.1f\n", chime);
    EXPECT_TRUE(loud(chime)) << chime;
    // It ends and its player goes; the sink falls silent for good.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.cuePlayerCount() == 0; }, generousWaitMs));
    const double afterChime = monitor.settlesSilent();
    const double stillAfterChime = monitor.chunk(500);
    std::printf("RMS after the chime %.1f, then %.1f\n", afterChime, stillAfterChime);
    EXPECT_TRUE(silent(afterChime)) << afterChime;
    EXPECT_TRUE(silent(stillAfterChime)) << stillAfterChime;

    ResourceLocator::setRootForTesting(QString());
}

} // namespace
