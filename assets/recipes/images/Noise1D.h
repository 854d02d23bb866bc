/*
 * Hashes whole-number positions with the seed and eases between neighbours, so no table is kept
 * and x can be queried in any order.
 */
#pragma once

#include <QtGlobal>

#include <cmath>

// Smooth one-dimensional value noise in [-1, 1], the same for the same seed.
class Noise1D {
public:
    explicit Noise1D(quint64 seed)
        : m_seed(seed)
    {
    }

    double at(double x) const
    {
        // floor, not a cast, keeps t in 0 to 1 below zero: x = -0.3 gives cell -1 and t = 0.7.
        const double fl = std::floor(x);
        const double t = x - fl;
        // The slope is zero at both ends, so neighbouring cells join without a kink.
        const double s = t * t * (3.0 - 2.0 * t);
        const qint64 i = qint64(fl);
        return lattice(i) * (1.0 - s) + lattice(i + 1) * s;
    }

    // Several octaves, each twice as fine and half as strong.
    double fbm(double x, int octaves, double gain = 0.5) const
    {
        double sum = 0, amp = 1, norm = 0, f = 1;
        for (int o = 0; o < octaves; ++o) {
            sum += amp * Noise1D(m_seed + quint64(o) * 7919).at(x * f);
            norm += amp;
            amp *= gain;
            f *= 2.0;
        }
        // Dividing by the summed weights keeps the range: three octaves at gain 0.5 divide by
        // 1.75. Needs at least one octave.
        return sum / norm;
    }

private:
    double lattice(qint64 i) const
    {
        quint64 z = quint64(i) * 0x9E3779B97F4A7C15ULL + m_seed * 0xD1B54A32D192ED03ULL;
        z = (z ^ (z >> 29)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 32)) * 0x94D049BB133111EBULL;
        z ^= z >> 29;
        return double(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    quint64 m_seed;
};
