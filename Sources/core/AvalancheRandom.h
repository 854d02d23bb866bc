#pragma once

// Where a thrown avalanche draws its grain heights, speeds and sizes. Every
// range is closed: both bounds can come out. Production code uses
// AvalancheRandom::system(), which is never seeded; tests hand in a seeded or
// scripted source so that a throw can be replayed.
class AvalancheRandom
{
public:
    virtual ~AvalancheRandom() = default;

    // A uniform value in [0, 1], both ends included.
    virtual double unit() = 0;

    // A uniform value in [low, high], both ends included.
    double uniform(double low, double high) { return low + (high - low) * unit(); }

    static AvalancheRandom& system();
};
