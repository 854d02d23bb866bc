/*
 * Builds small WAV files byte by byte, saves them in a temporary folder and checks what
 * WaveInfo::read makes of them. A WaveSpec describes one file, wave() turns it into bytes, and the
 * fixture's write() stores them and returns the path to read. Files that must be refused also go
 * to SoundEffectPlayer::create, which has to return null. The last test does the same with a good
 * file and a sound server that cannot be reached.
 */
#include "Tarvo/Sound/SoundEffectPlayer.h"
#include "Tarvo/Sound/WaveInfo.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

struct WaveSpec
{
    quint16 formatTag = 1;
    quint16 channels = 1;
    quint32 rate = 8000;
    quint16 bits = 16;
    int frames = 800;
    bool listChunkFirst = false; // an odd-sized chunk before "data"
    int cutBytes = 0;            // bytes cut off the end
};

QByteArray wave(const WaveSpec& s)
{
    // The byte rate and frame size follow from the other fields: the defaults give 8000 * 1 * 16 /
    // 8 = 16000 bytes a second and 2 bytes a frame.
    QByteArray fmt = "fmt " + le32(16) + le16(s.formatTag) + le16(s.channels) + le32(s.rate)
        + le32(s.rate * s.channels * s.bits / 8) + le16(quint16(s.channels * s.bits / 8)) + le16(s.bits);
    QByteArray body = "WAVE" + fmt;
    // The chunk declares 3 bytes but takes 4, since RIFF pads odd chunks. A reader that skips only
    // 3 lands on the padding and misses "data".
    if (s.listChunkFirst)
        body += "LIST" + le32(3) + QByteArray("abc") + QByteArray(1, '\0');
    const int dataBytes = s.frames * s.channels * s.bits / 8;
    body += "data" + le32(quint32(dataBytes)) + QByteArray(dataBytes, '\x01');
    QByteArray file = "RIFF" + le32(quint32(body.size())) + body;
    // Cutting comes last, so the sizes in the headers still promise the full length.
    file.chop(s.cutBytes);
    return file;
}

class WaveInfoTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        // The counter gives each call its own file, and leaving the function closes it, so the
        // bytes are written out before anyone reads the path.
        const QString path = m_dir.path() + QStringLiteral("/sound%1.wav").arg(++m_count);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(WaveInfoTest, ReadsTheFormatAndLength)
{
    const std::optional<WaveInfo> mono = WaveInfo::read(write(wave({})));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->sampleRate, 8000);
    EXPECT_EQ(mono->frames(), 800);
    EXPECT_DOUBLE_EQ(mono->duration(), 0.1);

    WaveSpec stereo;
    stereo.channels = 2;
    stereo.rate = 44100;
    stereo.frames = 44100 * 3;
    stereo.listChunkFirst = true;
    const std::optional<WaveInfo> info = WaveInfo::read(write(wave(stereo)));
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->duration(), 3.0);

    // A file cut short plays what it has.
    WaveSpec cut;
    cut.cutBytes = 800;
    const std::optional<WaveInfo> shortened = WaveInfo::read(write(wave(cut)));
    ASSERT_TRUE(shortened);
    // 800 of the 1600 data bytes are left, at 2 bytes a frame.
    EXPECT_EQ(shortened->frames(), 400);
}

TEST_F(WaveInfoTest, RefusesWhatCannotBePlayed)
{
    WaveSpec odd;
    odd.bits = 12;
    WaveSpec compressed;
    compressed.formatTag = 2;
    WaveSpec empty;
    empty.frames = 0;
    WaveSpec noChannels;
    noChannels.channels = 0;
    WaveSpec headerOnly;
    // Removes all 1600 sound bytes and the 8-byte header of "data", so the file ends right after
    // the format chunk.
    headerOnly.cutBytes = 1600 + 8;

    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("RIFF"),
        QByteArray("not a sound file at all, just some text"),
        wave(odd),
        wave(compressed),
        wave(empty),
        wave(noChannels),
        wave(headerOnly),
    };
    for (const QByteArray& bytes : cases) {
        const QString path = write(bytes);
        EXPECT_FALSE(WaveInfo::read(path)) << bytes.left(16).toHex().toStdString();
        EXPECT_EQ(SoundEffectPlayer::create(path), nullptr);
    }
    EXPECT_FALSE(WaveInfo::read(m_dir.path() + QStringLiteral("/absent.wav")));
    EXPECT_FALSE(WaveInfo::read(m_dir.path()));
}

} // namespace

namespace {

// With no sound server there is nothing to play on: no player is made, nothing
// waits, and a later attempt is free to find a server.
TEST_F(WaveInfoTest, NoSoundServerMeansNoPlayerAndNoWait)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/tarvo-no-server");
    WaveSpec spec;
    spec.rate = 44100;
    spec.frames = 4410;
    const QString path = write(wave(spec));
    // Shows that the file itself is readable, so the null below comes from the missing server.
    ASSERT_TRUE(WaveInfo::read(path));

    EXPECT_EQ(SoundEffectPlayer::create(path), nullptr);
    EXPECT_EQ(SoundEffectPlayer::create(path), nullptr);
}

} // namespace
