// End to end through the test sound server: the engine plays real files on
// QSoundEffect into the server's null sink, and a null sink's monitor shows
// whether sound flows. Other tests may play sound on the same server at the
// same time, so this test moves its own streams to a null sink of its own and
// listens there.
#include "Tarvo/Sound/SoundEngine.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString pactl(const QStringList& arguments)
{
    QProcess process;
    // The listing is parsed, so it must not be translated.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A null sink for this test alone, gone with it.
class PrivateSink
{
public:
    PrivateSink()
        : m_name(QStringLiteral("tarvo_sound_test_%1").arg(QCoreApplication::applicationPid()))
    {
        m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=") + m_name})
                       .trimmed();
    }
    ~PrivateSink()
    {
        if (!m_module.isEmpty())
            pactl({QStringLiteral("unload-module"), m_module});
    }

    bool isLoaded() const { return !m_module.isEmpty(); }
    const QString& name() const { return m_name; }

    // Moves every playing stream of this process here.
    void claimOurStreams() const
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString listing = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        QString input;
        for (const QString& line : listing.split(u'\n')) {
            const QString text = line.trimmed();
            if (text.startsWith(QStringLiteral("Sink Input #")))
                input = text.mid(12);
            else if (!input.isEmpty() && text == QStringLiteral("application.process.id = \"%1\"").arg(pid))
                pactl({QStringLiteral("move-sink-input"), input, m_name});
        }
    }

private:
    QString m_name;
    QString m_module;
};

// Records a sink's monitor for as long as it lives.
class Monitor
{
public:
    Monitor(const PrivateSink& sink, const QString& sinkName)
        : m_sink(sink)
        , m_sinkName(sinkName)
    {
    }

    bool start()
    {
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("-d"), m_sinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                          QStringLiteral("--latency-msec=50")});
        if (!m_recorder.waitForStarted(5000))
            return false;
        // A client with a fresh home can take a couple of seconds to get going.
        for (int waited = 0; waited < 8000 && m_recorder.bytesAvailable() == 0; waited += 50)
            QTest::qWait(50);
        return m_recorder.bytesAvailable() > 0;
    }

    ~Monitor()
    {
        m_recorder.terminate();
        if (!m_recorder.waitForFinished(3000))
            m_recorder.kill();
        m_recorder.waitForFinished(1000);
    }

    // Lets `settleMs` pass unheard, then gives the RMS (in 16-bit steps) of
    // what the sink plays over the next `listenMs`.
    double listen(int settleMs, int listenMs)
    {
        wait(settleMs);
        m_recorder.readAllStandardOutput();
        wait(listenMs);
        const QByteArray pcm = m_recorder.readAllStandardOutput();
        const qsizetype count = pcm.size() / 2;
        if (count == 0)
            return -1.0;
        double sum = 0.0;
        for (qsizetype i = 0; i < count; ++i) {
            const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
            sum += v * v;
        }
        return std::sqrt(sum / double(count));
    }

private:
    // Streams appear as players start, so keep claiming them while time passes.
    void wait(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            m_sink.claimOurStreams();
            QTest::qWait(std::min<int>(50, std::max<int>(1, ms - int(timer.elapsed()))));
        }
    }

    const PrivateSink& m_sink;
    QString m_sinkName;
    QProcess m_recorder;
};

TEST(SoundPlayback, BedsSoundThroughTheServerAndFallSilentWhenPausedAndStopped)
{
    ASSERT_TRUE(pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains(QStringLiteral("tarvo_null")))
        << "needs the test sound server with its null sink (scripts/test starts it)";
    PrivateSink sink;
    ASSERT_TRUE(sink.isLoaded());
    ResourceLocator::setRootForTesting(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    ASSERT_TRUE(ResourceLocator::audio(QStringLiteral("amb_wind"))) << "the audio recipe has not run";

    // Listening to the shared sink too keeps its latency short, so a stream
    // has given it little of its sound by the time it is moved away.
    Monitor shared(sink, QStringLiteral("tarvo_null"));
    ASSERT_TRUE(shared.start()) << "the shared sink's monitor gives no samples";
    Monitor monitor(sink, sink.name());
    ASSERT_TRUE(monitor.start()) << "the monitor gives no samples";
    const double quiet = monitor.listen(300, 500);
    ASSERT_GE(quiet, 0.0) << "nothing recorded from the monitor";
    EXPECT_LT(quiet, 2.0) << "the sink is not silent to begin with";

    QElapsedTimer clock;
    clock.start();
    SoundEngine engine;
    // Wind and fire at 0.55: about -35 dBFS each once faded in, some 600 steps RMS.
    engine.update(SceneID::winterCabin, SceneVariant::day, EffectID::snow);
    EXPECT_EQ(engine.loadedLoops(), (QStringList{QStringLiteral("amb_fire"), QStringLiteral("amb_wind")}));
    std::printf("first update took %lld ms\n", clock.elapsed());
    const double playing = monitor.listen(1500, 1000);
    std::printf("RMS quiet %.1f, beds playing %.1f\n", quiet, playing);
    EXPECT_GT(playing, 100.0);

    engine.setPaused(true);
    // The apply that keeps coming while the screens sleep.
    engine.setEnabled(true);
    engine.setVolume(0.55);
    engine.update(SceneID::winterCabin, SceneVariant::night, EffectID::snow);
    const double paused = monitor.listen(600, 700);
    std::printf("RMS paused %.1f\n", paused);
    EXPECT_LT(paused, 2.0);

    engine.setPaused(false);
    const double resumed = monitor.listen(600, 700);
    std::printf("RMS resumed %.1f\n", resumed);
    EXPECT_GT(resumed, 100.0);

    engine.stopAll();
    const double stopped = monitor.listen(600, 700);
    std::printf("RMS stopped %.1f\n", stopped);
    EXPECT_LT(stopped, 2.0);

    // A cue plays on its own, once.
    engine.playCue(QStringLiteral("cue_chime"));
    const double chime = monitor.listen(200, 500);
    std::printf("RMS chime %.1f\n", chime);
    EXPECT_GT(chime, 100.0);
    EXPECT_EQ(engine.cuePlayerCount(), 1);
    const double afterChime = monitor.listen(3500, 500);
    std::printf("RMS after the chime %.1f\n", afterChime);
    EXPECT_LT(afterChime, 2.0);
    EXPECT_EQ(engine.cuePlayerCount(), 0);

    ResourceLocator::setRootForTesting(QString());
}

} // namespace
