// The sounds the audio recipe makes: present, audible, unclipped, seamless
// where they loop, and in the part of the spectrum their names promise.
#include "Tarvo/Sound/WaveInfo.h"

#include <QFile>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {

struct Expected
{
    const char* name;
    // Selects the closing check: a loop is tested at its seam, a cue for a silent last sample.
    bool loops;
    double minSeconds;
    double maxSeconds;
    // Where the power-weighted spectral centroid must fall, in Hz.
    double minCentroid;
    double maxCentroid;
};

const Expected expectations[] = {
    {"amb_wind", true, 10, 20, 300, 1000},   // a low broad whoosh
    {"amb_fire", true, 10, 20, 500, 2000},   // warm roar under bright crackles
    {"amb_rain", true, 10, 20, 2500, 6000},  // hiss and small drops
    {"amb_lake", true, 10, 20, 200, 700},    // dark lapping water
    {"amb_night", true, 10, 20, 2500, 5500}, // crickets over still air
    {"cue_chime", false, 1, 5, 700, 1500},   // two bell strikes around C6
    {"cue_thunder", false, 3, 8, 40, 400},   // a crack and a long low rumble
};

// Averages the channels into one value per frame. A file that cannot be opened or sought gives an
// empty vector, which the caller's size check is there to catch.
std::vector<double> samplesOf(const QString& path, const WaveInfo& info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(info.dataOffset))
        return {};
    const QByteArray bytes = file.read(info.dataBytes);
    std::vector<double> mono(size_t(info.frames()));
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (size_t f = 0; f < mono.size(); ++f) {
        double sum = 0.0;
        // Samples are interleaved 16-bit values: in stereo, channel 1 of frame 3 starts at byte 2
        // * (3 * 2 + 1) = 14. Dividing by 32768 maps them to -1 up to just under 1.
        for (int c = 0; c < info.channels; ++c)
            sum += qFromLittleEndian<qint16>(p + 2 * (f * size_t(info.channels) + size_t(c))) / 32768.0;
        mono[f] = sum / info.channels;
    }
    return mono;
}

// Transforms in place, without scaling. The length must be a power of two, since the loops halve
// and double their way through it.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Puts the input in bit-reversed order, j counting in reversed bits: for n = 8, i = 1 gives j
    // = 4 and i = 3 gives j = 6. The test i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t j = 0; j < len / 2; ++j) {
                const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Weights bin frequencies by their power over back-to-back frames; a tail shorter than a frame is
// left out. Silence, or too few samples for one frame, gives 0 / 0, a NaN that fails both centroid
// checks.
double spectralCentroid(const std::vector<double>& s, int rate)
{
    constexpr size_t kFrame = 4096;
    double weighted = 0.0, total = 0.0;
    std::vector<std::complex<double>> frame(kFrame);
    for (size_t at = 0; at + kFrame <= s.size(); at += kFrame) {
        // The Hann window fades the frame's ends, so that cutting the sound there does not smear
        // power into distant bins.
        for (size_t i = 0; i < kFrame; ++i)
            frame[i] = s[at + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kFrame));
        fft(frame);
        // Bin 0 is the constant offset, and the upper half mirrors the lower for real input. At
        // 44100 Hz, bin 100 stands for 100 * 44100 / 4096, about 1077 Hz.
        for (size_t k = 1; k < kFrame / 2; ++k) {
            const double power = std::norm(frame[k]);
            weighted += power * double(k) * rate / kFrame;
            total += power;
        }
    }
    return weighted / total;
}

double decibels(double level)
{
    return 20.0 * std::log10(level);
}

// Sorts its own copy, so the caller's order survives. The values must not be empty. The index is
// cut down: q = 0.5 of four values takes index 1.
double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

TEST(SoundAssets, EverySoundIsPresentAudibleAndWhatItsNameSays)
{
    const QString folder = QStringLiteral(TARVO_TEST_ASSETS_DIR "/Audio/");
    for (const Expected& e : expectations) {
        SCOPED_TRACE(e.name);
        const QString path = folder + QString::fromLatin1(e.name) + QStringLiteral(".wav");
        const std::optional<WaveInfo> info = WaveInfo::read(path);
        ASSERT_TRUE(info) << "missing or unreadable: " << path.toStdString();
        EXPECT_EQ(info->formatTag, 1);
        EXPECT_EQ(info->bitsPerSample, 16);
        EXPECT_GE(info->duration(), e.minSeconds);
        EXPECT_LE(info->duration(), e.maxSeconds);

        const std::vector<double> s = samplesOf(path, *info);
        ASSERT_EQ(s.size(), size_t(info->frames()));
        double sumSquares = 0.0, peak = 0.0;
        for (double v : s) {
            sumSquares += v * v;
            peak = std::max(peak, std::abs(v));
        }
        const double rms = std::sqrt(sumSquares / double(s.size()));
        const double centroid = spectralCentroid(s, info->sampleRate);
        std::printf("%-12s %5.1f s  rms %6.1f dBFS  peak %5.1f dBFS  centroid %5.0f Hz\n", e.name, info->duration(),
                    decibels(rms), decibels(peak), centroid);

        EXPECT_GT(decibels(rms), -28.0) << "too quiet";
        EXPECT_LT(peak, 0.95) << "clips";
        EXPECT_GE(centroid, e.minCentroid);
        EXPECT_LE(centroid, e.maxCentroid);

        if (!e.loops) {
            // A cue ends in silence, not in a cut.
            EXPECT_LT(std::abs(s.back()), 0.001);
            continue;
        }
        // Across the loop's seam the sound must step and bend no more than it
        // does almost everywhere else: a click would stand far out.
        const size_t n = s.size();
        std::vector<double> steps(n - 1), bends(n - 2);
        for (size_t i = 1; i < n; ++i)
            steps[i - 1] = std::abs(s[i] - s[i - 1]);
        for (size_t i = 2; i < n; ++i)
            bends[i - 2] = std::abs(s[i] - 2.0 * s[i - 1] + s[i - 2]);
        const double seamStep = std::abs(s[0] - s[n - 1]);
        // Two bends straddle the seam: one centred on the first sample, one on the last, each
        // borrowing a neighbour from the other end.
        const double seamBend = std::max(std::abs(s[1] - 2.0 * s[0] + s[n - 1]), std::abs(s[0] - 2.0 * s[n - 1] + s[n - 2]));
        // A quantile rather than the maximum, so that a few sharp crackles inside the sound do not
        // raise the limit.
        const double stepLimit = quantile(steps, 0.999), bendLimit = quantile(bends, 0.999);
        std::printf("%-12s seam step %.4f (99.9%% of steps below %.4f), bend %.4f (%.4f)\n", e.name, seamStep,
                    stepLimit, seamBend, bendLimit);
        EXPECT_LE(seamStep, stepLimit);
        EXPECT_LE(seamBend, bendLimit);
    }
}

} // namespace
