#pragma once

// Where chance comes from: the visitors' delays, positions and sizes, an
// avalanche's grain heights, speeds and sizes. Every range is closed; both
// bounds can come out, and integer ranges include both ends. Production code
// uses RandomSource::system(), which is never seeded; tests hand in a seeded
// or scripted source so that a run can be replayed.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // A uniform value in [0, 1], both ends included.
    virtual double unit() = 0;

    // A uniform value in [low, high], both ends included.
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // A uniform integer in [low, high], both ends included.
    int integer(int low, int high);
    // True with probability one half.
    bool coin() { return unit() < 0.5; }

    static RandomSource& system();
};
