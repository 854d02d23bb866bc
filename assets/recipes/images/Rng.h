#pragma once

#include <QtGlobal>

#include <cmath>
#include <cstdint>

// A small seeded generator whose sequence is fixed by our own code (not by the
// standard library's distributions), so every picture comes out byte for byte
// the same on every build.
class Rng {
public:
    explicit Rng(quint64 seed)
        : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL)
    {
    }

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [lo, hi], both ends included.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    // Roughly bell-shaped in [-1, 1].
    double soft() { return (unit() + unit() + unit()) / 1.5 - 1.0; }

private:
    quint64 m_state;
};
