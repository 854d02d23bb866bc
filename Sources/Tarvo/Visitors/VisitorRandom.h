#pragma once

// Where the visitors draw their random delays, positions and sizes. Every
// range is closed; integer ranges include both ends. Production code uses
// VisitorRandom::system(); tests hand in a seeded or scripted source.
class VisitorRandom
{
public:
    virtual ~VisitorRandom() = default;

    // A uniform value in [0, 1].
    virtual double unit() = 0;

    double uniform(double low, double high) { return low + (high - low) * unit(); }
    int integer(int low, int high);
    // True with probability one half.
    bool coin() { return unit() < 0.5; }

    static VisitorRandom& system();
};
