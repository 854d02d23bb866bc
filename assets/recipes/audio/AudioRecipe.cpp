// Synthesises Tarvo's ambient sound beds and cues as 16-bit mono WAV files.
//
//   tarvo_audio_recipe <output folder>
//
// Everything is drawn from one fixed seed, so every build writes the same
// bytes. A bed is made to loop: its noise layers are rendered a little longer
// than the loop and the overhang is cross-faded into the head, so the last
// sample runs straight on into the first; its events (crackles, drops, chirps)
// are laid on a circle of the loop's length, so an event near the end carries
// on at the start.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr std::uint64_t kSeed = 0x7A4B0A11D5EEDull;

using Signal = std::vector<double>;

int samplesFor(double seconds)
{
    return int(std::lround(seconds * kRate));
}

// splitmix64: tiny, fast and identical on every machine (the standard
// library's distributions are not).
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    // Waiting time to the next event of a Poisson process.
    double interval(double perSecond) { return -std::log(1.0 - uniform()) / perSecond; }

private:
    std::uint64_t m_state;
};

// Second-order filter (the usual audio-cookbook low-, high- and band-pass).
class Biquad
{
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, double frequency, double q)
        : m_kind(kind)
    {
        tune(frequency, q);
    }

    void tune(double frequency, double q)
    {
        const double w = kTwoPi * std::clamp(frequency, 10.0, 0.45 * kRate) / kRate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        switch (m_kind) {
        case Kind::LowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Kind::HighPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Kind::BandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        }
        const double a0 = 1.0 + alpha;
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = -2.0 * cw / a0;
        m_a2 = (1.0 - alpha) / a0;
    }

    double operator()(double x)
    {
        const double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return y;
    }

private:
    Kind m_kind;
    double m_b0 = 0.0, m_b1 = 0.0, m_b2 = 0.0, m_a1 = 0.0, m_a2 = 0.0;
    double m_z1 = 0.0, m_z2 = 0.0;
};

using Kind = Biquad::Kind;

// A slow wobble in about -1..1 that repeats exactly every `period` seconds:
// a few sines at whole multiples of the loop frequency with random phases.
class Wobble
{
public:
    Wobble(Random& random, double period, int lowest, int highest)
    {
        double sum = 0.0;
        for (int k = lowest; k <= highest; ++k) {
            const double amplitude = 1.0 / k;
            m_parts.push_back({kTwoPi * k / period, random.range(0.0, kTwoPi), amplitude});
            sum += amplitude;
        }
        // Random phases rarely line up, so this keeps the usual swing near ±1.
        m_scale = 1.6 / sum;
    }

    double at(double t) const
    {
        double v = 0.0;
        for (const Part& p : m_parts)
            v += p.amplitude * std::sin(p.omega * t + p.phase);
        return std::clamp(v * m_scale, -1.0, 1.0);
    }

private:
    struct Part
    {
        double omega;
        double phase;
        double amplitude;
    };
    std::vector<Part> m_parts;
    double m_scale = 1.0;
};

// The loop of `length` samples made from `source` (longer by `fade`): the
// overhang is faded into the head with an equal-power curve, so sample 0
// starts as source[length], the true neighbour of the loop's last sample.
Signal loopable(const Signal& source, int length, int fade)
{
    Signal out(source.begin(), source.begin() + length);
    for (int i = 0; i < fade; ++i) {
        const double x = 0.5 * kPi * double(i) / fade;
        out[size_t(i)] = source[size_t(i)] * std::sin(x) + source[size_t(length + i)] * std::cos(x);
    }
    return out;
}

// Adds a short sound at `start` seconds into a loop, wrapping past its end.
void addWrapped(Signal& loop, double start, const Signal& sound)
{
    const size_t n = loop.size();
    size_t at = size_t(std::lround(start * kRate)) % n;
    for (double s : sound) {
        loop[at] += s;
        at = (at + 1) % n;
    }
}

void normalise(Signal& s, double targetRms, double peakLimit)
{
    double sumSquares = 0.0;
    double peak = 0.0;
    for (double v : s) {
        sumSquares += v * v;
        peak = std::max(peak, std::abs(v));
    }
    const double rms = std::sqrt(sumSquares / double(s.size()));
    double gain = peakLimit / peak;
    if (targetRms > 0.0)
        gain = std::min(gain, targetRms / rms);
    for (double& v : s)
        v *= gain;
}

// Rounds off the few peaks that stand far above the rest (a loud crackle),
// so the bed can sit at its loudness without them clipping. Sample by sample,
// so a loop stays seamless.
void softLimit(Signal& s, double knee)
{
    for (double& v : s) {
        const double a = std::abs(v);
        if (a > knee)
            v = std::copysign(knee + (1.0 - knee) * std::tanh((a - knee) / (1.0 - knee)), v);
    }
}

// Fades the last `seconds` of a one-shot sound to silence.
void fadeOutTail(Signal& s, double seconds)
{
    const int n = std::min(samplesFor(seconds), int(s.size()));
    for (int i = 0; i < n; ++i) {
        const double x = double(i + 1) / n;
        s[s.size() - size_t(n) + size_t(i)] *= 0.5 + 0.5 * std::cos(kPi * x);
    }
}

void put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.write(b, 4);
}

bool writeWav(const std::string& path, const Signal& s, Random& dither)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::uint32_t dataBytes = std::uint32_t(s.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (double v : s) {
        // Triangular dither keeps the quiet tails free of quantisation buzz.
        const double scaled = v * 32767.0 + dither.uniform() - dither.uniform();
        const long q = std::clamp(std::lround(scaled), -32768L, 32767L);
        put16(out, std::uint16_t(std::int16_t(q)));
    }
    return bool(out);
}

// --- the beds ---------------------------------------------------------------

constexpr double kBedRms = 0.1; // -20 dBFS
constexpr double kPeak = 0.89;  // -1 dBFS

// Wind: broad noise through a band-pass whose centre drifts with the gusts,
// a thin whistle that comes and goes, and a low rumble under it.
Signal makeWind(Random& r)
{
    const double seconds = 16.0;
    const int n = samplesFor(seconds), fade = samplesFor(2.0);
    const Wobble gust(r, seconds, 1, 7), pitch(r, seconds, 1, 5), whistlePitch(r, seconds, 2, 7),
        whistleLevel(r, seconds, 1, 4);
    Biquad body(Kind::BandPass, 400, 0.8), soften(Kind::LowPass, 1100, 0.7), whistle(Kind::BandPass, 900, 9),
        rumble(Kind::LowPass, 90, 0.7);
    Signal src(size_t(n + fade));
    for (size_t i = 0; i < src.size(); ++i) {
        const double t = double(i) / kRate;
        if (i % 32 == 0) {
            body.tune(380.0 * std::pow(2.0, 0.9 * pitch.at(t) + 0.4 * gust.at(t)), 0.8);
            whistle.tune(820.0 * std::pow(2.0, 0.5 * whistlePitch.at(t)), 9);
        }
        const double g = 0.6 + 0.4 * gust.at(t);
        src[i] = g * (soften(body(r.bipolar())) + 0.5 * rumble(r.bipolar()))
            + 0.35 * g * std::max(0.0, whistleLevel.at(t)) * whistle(r.bipolar());
    }
    Signal out = loopable(src, n, fade);
    normalise(out, kBedRms, kPeak);
    return out;
}

// One crackle of burning wood: a burst of bright noise a millisecond long,
// sometimes split in two or three.
Signal crackle(Random& r, double amplitude)
{
    const double tau = r.range(0.0003, 0.0018);
    const int parts = 1 + int(r.uniform() * r.uniform() * 3.0);
    Biquad bright(Kind::HighPass, r.range(1200, 3500), 0.7), woody(Kind::LowPass, r.range(4000, 7000), 0.7);
    Signal s(size_t(samplesFor(tau * 9.0 + 0.004 * parts)));
    double onset = 0.0;
    for (int p = 0; p < parts; ++p) {
        const double a = amplitude * (p == 0 ? 1.0 : r.range(0.3, 0.8));
        for (size_t i = size_t(samplesFor(onset)); i < s.size(); ++i) {
            const double t = double(i) / kRate - onset;
            s[i] += a * std::exp(-t / tau) * r.bipolar();
        }
        onset += r.range(0.001, 0.004);
    }
    for (double& v : s)
        v = woody(bright(v));
    return s;
}

// A pop: a knot bursting, duller and longer than a crackle, with a soft thump.
Signal pop(Random& r, double amplitude)
{
    const double tau = r.range(0.004, 0.012);
    const double thump = r.range(110, 190);
    Biquad body(Kind::BandPass, r.range(700, 1800), 1.4);
    Signal s(size_t(samplesFor(tau * 8.0)));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[i] = amplitude * (body(r.bipolar()) * 3.0 * std::exp(-t / tau)
                            + 0.4 * std::sin(kTwoPi * thump * t) * std::exp(-t / 0.015));
    }
    return s;
}

// Fire: a low breathing roar with crackles that come in flurries and a few pops.
Signal makeFire(Random& r)
{
    const double seconds = 14.0;
    const int n = samplesFor(seconds), fade = samplesFor(1.0);
    const Wobble breath(r, seconds, 3, 24), activity(r, seconds, 1, 9);
    Biquad roar1(Kind::LowPass, 170, 0.7), roar2(Kind::LowPass, 170, 0.7), flame(Kind::BandPass, 520, 0.7);
    Signal src(size_t(n + fade));
    for (size_t i = 0; i < src.size(); ++i) {
        const double t = double(i) / kRate;
        const double b = breath.at(t);
        src[i] = 0.45 * roar2(roar1(r.bipolar())) * (0.75 + 0.25 * b) + 0.12 * flame(r.bipolar()) * (0.6 + 0.4 * b);
    }
    Signal out = loopable(src, n, fade);
    for (double t = r.interval(14.0); t < seconds;) {
        const double u = r.uniform();
        addWrapped(out, t, crackle(r, 0.12 + 0.5 * u * u * u));
        t += r.interval(14.0 + 10.0 * activity.at(t));
    }
    for (double t = r.interval(0.7); t < seconds; t += r.interval(0.7))
        addWrapped(out, t, pop(r, r.range(0.15, 0.45)));
    normalise(out, kBedRms, 4.0);
    softLimit(out, 0.5);
    normalise(out, kBedRms, kPeak);
    return out;
}

// A raindrop: a tick and a tiny bubble whose pitch rises as it rings out.
Signal drop(Random& r, double f0, double tau, double amplitude)
{
    Signal s(size_t(samplesFor(tau * 7.0)));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        phase += kTwoPi * f0 * (1.0 + 0.5 * t / (tau * 7.0)) / kRate;
        const double tick = i < 12 ? r.bipolar() * (1.0 - double(i) / 12.0) : 0.0;
        s[i] = amplitude * (std::sin(phase) * std::exp(-t / tau) * std::min(1.0, t / 0.0004) + 0.5 * tick);
    }
    return s;
}

// Rain: a bright steady hiss, dense small drops and slower drips on a surface.
Signal makeRain(Random& r)
{
    const double seconds = 15.0;
    const int n = samplesFor(seconds), fade = samplesFor(1.0);
    const Wobble swell(r, seconds, 1, 6);
    Biquad low(Kind::HighPass, 450, 0.7), high1(Kind::LowPass, 9000, 0.7), high2(Kind::LowPass, 9000, 0.7),
        patter(Kind::BandPass, 1800, 0.6);
    Signal src(size_t(n + fade));
    for (size_t i = 0; i < src.size(); ++i) {
        const double t = double(i) / kRate;
        const double level = 0.88 + 0.12 * swell.at(t);
        src[i] = level * (high2(high1(low(r.bipolar()))) + 0.6 * patter(r.bipolar()));
    }
    Signal out = loopable(src, n, fade);
    for (double t = r.interval(55.0); t < seconds; t += r.interval(55.0)) {
        const double u = r.uniform();
        addWrapped(out, t, drop(r, r.range(2200, 5200), r.range(0.0015, 0.005), 0.05 + 0.25 * u * u * u));
    }
    for (double t = r.interval(4.0); t < seconds; t += r.interval(4.0))
        addWrapped(out, t, drop(r, r.range(900, 1700), r.range(0.006, 0.015), r.range(0.08, 0.2)));
    normalise(out, kBedRms, kPeak);
    return out;
}

// A plip at the water's edge: a small bubble sweeping upwards.
Signal plip(Random& r, double amplitude)
{
    const double length = r.range(0.025, 0.06);
    const double f0 = r.range(450, 1300);
    Signal s(size_t(samplesFor(length)));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        phase += kTwoPi * f0 * (1.0 + 1.5 * t / length) / kRate;
        s[i] = amplitude * std::sin(phase) * std::min(1.0, t / 0.002) * std::exp(-3.0 * t / length);
    }
    return s;
}

// Lake: dark water lapping in slow waves, a slosh as each wave breaks, and
// now and then a plip.
Signal makeLake(Random& r)
{
    const double seconds = 16.0;
    const int n = samplesFor(seconds), fade = samplesFor(1.5);
    constexpr int kWaves = 6;
    std::array<double, kWaves> starts{};
    for (int k = 0; k < kWaves; ++k)
        starts[size_t(k)] = (k + r.range(-0.2, 0.2)) * seconds / kWaves;
    // A wave on the circle of the loop: quick rise, long ebb.
    auto wave = [&](double t, double rise, double ebb) {
        double v = 0.0;
        for (double s : starts) {
            const double x = std::fmod(t - s + 2.0 * seconds, seconds);
            v += (1.0 - std::exp(-x / rise)) * std::exp(-x / ebb);
        }
        return v;
    };
    Biquad water1(Kind::LowPass, 650, 0.7), water2(Kind::LowPass, 650, 0.7), slosh(Kind::BandPass, 950, 1.0),
        sloshTop(Kind::LowPass, 2500, 0.7), gurgle(Kind::BandPass, 650, 2.5), bubbling(Kind::LowPass, 18, 0.7);
    Signal src(size_t(n + fade));
    for (size_t i = 0; i < src.size(); ++i) {
        const double t = double(i) / kRate;
        // Water against the shore gurgles: a narrow band switched on and off
        // by a fast random flutter, strongest as a wave runs up.
        const double flutter = std::max(0.0, 40.0 * bubbling(r.bipolar()));
        src[i] = 1.0 * water2(water1(r.bipolar())) * (0.3 + wave(t, 0.35, 1.2))
            + 0.35 * sloshTop(slosh(r.bipolar())) * wave(t - 0.25, 0.08, 0.35)
            + 0.5 * flutter * gurgle(r.bipolar()) * wave(t - 0.1, 0.2, 0.6);
    }
    Signal out = loopable(src, n, fade);
    for (double t = r.interval(1.3); t < seconds; t += r.interval(1.3))
        addWrapped(out, t, plip(r, r.range(0.06, 0.18)));
    normalise(out, kBedRms, kPeak);
    return out;
}

// Night: still air and three crickets at different distances, each chirping in
// its own rhythm. The chirps repeat a whole number of times per loop.
Signal makeNight(Random& r)
{
    const double seconds = 12.0;
    const int n = samplesFor(seconds), fade = samplesFor(1.0);
    const Wobble breeze(r, seconds, 1, 4);
    Biquad air1(Kind::LowPass, 260, 0.7), air2(Kind::LowPass, 260, 0.7), leaves(Kind::BandPass, 2500, 0.5);
    Signal src(size_t(n + fade));
    for (size_t i = 0; i < src.size(); ++i) {
        const double t = double(i) / kRate;
        const double b = 0.6 + 0.4 * breeze.at(t);
        src[i] = 0.12 * air2(air1(r.bipolar())) + 0.01 * b * leaves(r.bipolar());
    }
    Signal out = loopable(src, n, fade);

    struct Cricket
    {
        double carrier;
        int chirpsPerLoop;
        int pulses;
        double pulsePeriod;
        double pulseLength;
        double level;
    };
    const Cricket crickets[] = {
        {4300, 17, 3, 0.034, 0.017, 0.16},
        {4750, 21, 4, 0.027, 0.013, 0.09},
        {5150, 13, 2, 0.041, 0.019, 0.055},
    };
    for (const Cricket& c : crickets) {
        const double offset = r.range(0.0, seconds);
        for (int k = 0; k < c.chirpsPerLoop; ++k) {
            const double start = offset + k * seconds / c.chirpsPerLoop + r.range(-0.012, 0.012);
            const double level = c.level * r.range(0.75, 1.0);
            for (int p = 0; p < c.pulses; ++p) {
                Signal pulse(size_t(samplesFor(c.pulseLength)));
                for (size_t i = 0; i < pulse.size(); ++i) {
                    const double x = double(i) / double(pulse.size());
                    const double t = double(i) / kRate;
                    const double hann = 0.5 - 0.5 * std::cos(kTwoPi * x);
                    pulse[i] = level * hann * std::sin(kTwoPi * c.carrier * t) * (0.85 + 0.15 * std::sin(kTwoPi * 180.0 * t));
                }
                addWrapped(out, start + p * c.pulsePeriod, pulse);
            }
        }
    }
    normalise(out, kBedRms, kPeak);
    return out;
}

// --- the cues ---------------------------------------------------------------

// The chime: two soft bell strikes rising a fourth, each a handful of partials
// that die away, the higher ones first.
Signal makeChime(Random& r)
{
    Signal s(size_t(samplesFor(3.2)));
    struct Strike
    {
        double at;
        double frequency;
        double level;
    };
    struct Partial
    {
        double ratio;
        double level;
        double decay;
    };
    const Strike strikes[] = {{0.0, 784.0, 0.8}, {0.28, 1046.5, 1.0}};
    const Partial partials[] = {{1.0, 1.0, 1.3}, {2.0, 0.32, 0.8}, {3.01, 0.12, 0.5}, {4.18, 0.05, 0.3}, {5.43, 0.03, 0.2}};
    for (const Strike& strike : strikes) {
        for (const Partial& p : partials) {
            const double phase0 = r.range(0.0, kTwoPi);
            const double f = strike.frequency * p.ratio;
            for (size_t i = size_t(samplesFor(strike.at)); i < s.size(); ++i) {
                const double t = double(i) / kRate - strike.at;
                s[i] += strike.level * p.level * (1.0 - std::exp(-t / 0.0015)) * std::exp(-t / p.decay)
                    * std::sin(kTwoPi * f * t + phase0);
            }
        }
    }
    fadeOutTail(s, 0.3);
    normalise(s, 0.0, 0.7);
    return s;
}

// Thunder: a crack, then a rumble that rolls a few times and dies away.
Signal makeThunder(Random& r)
{
    const double seconds = 6.0;
    Signal s(size_t(samplesFor(seconds)));
    struct Roll
    {
        double at;
        double level;
    };
    const Roll rolls[] = {{0.06, 1.0}, {0.5, 0.8}, {1.15, 0.9}, {1.95, 0.6}, {2.9, 0.4}, {3.7, 0.25}};
    auto rolling = [&](double t, double rise, double decay) {
        double v = 0.0;
        for (const Roll& roll : rolls) {
            const double x = t - roll.at;
            if (x > 0.0)
                v += roll.level * (1.0 - std::exp(-x / rise)) * std::exp(-x / decay);
        }
        return v;
    };
    Biquad deep1(Kind::LowPass, 110, 0.7), deep2(Kind::LowPass, 110, 0.7), middle(Kind::BandPass, 320, 0.8),
        crack(Kind::LowPass, 2800, 0.7), grain(Kind::LowPass, 9, 0.7), settle(Kind::HighPass, 25, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The rumble's grain: a slow random flutter on its level.
        const double flutter = std::clamp(0.7 + 25.0 * grain(r.bipolar()), 0.2, 1.4);
        double v = 25.0 * deep2(deep1(r.bipolar())) * rolling(t, 0.12, 0.8) * flutter;
        v += 3.0 * middle(r.bipolar()) * rolling(t, 0.05, 0.35) * flutter;
        const double c = t - 0.04;
        if (c > 0.0)
            v += 0.8 * crack(r.bipolar()) * std::min(1.0, c / 0.003) * (std::exp(-c / 0.09) + 0.5 * std::exp(-std::abs(c - 0.09) / 0.04));
        // The rumble is so low that it would otherwise wander off zero.
        s[i] = settle(v * std::exp(-t / 2.4));
    }
    fadeOutTail(s, 0.6);
    normalise(s, 0.0, kPeak);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Recipe
    {
        const char* stem;
        Signal (*make)(Random&);
    };
    const Recipe recipes[] = {
        {"amb_wind", makeWind},   {"amb_fire", makeFire},     {"amb_rain", makeRain},       {"amb_lake", makeLake},
        {"amb_night", makeNight}, {"cue_chime", makeChime}, {"cue_thunder", makeThunder},
    };
    std::uint64_t salt = 0;
    for (const Recipe& recipe : recipes) {
        // Each sound has its own stream, so changing one leaves the others as they were.
        Random random(kSeed + 0x1000 * ++salt);
        const Signal s = recipe.make(random);
        const std::string path = folder + "/" + recipe.stem + ".wav";
        if (!writeWav(path, s, random)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
