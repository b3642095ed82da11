// The drill's one source of chance. Every draw of a run (the schedule, the faults, their moments)
// comes from one generator seeded by the run's seed, so a seed replays the same day exactly. The
// generator is our own (splitmix64) and so are the ranges drawn from it: the standard library's
// distributions differ between implementations, and a seed must mean the same day everywhere.
#pragma once

#include <cstdint>

namespace qvx {

class DrillRandom {
public:
    explicit DrillRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi] (lo when hi < lo).
    int64_t Between(int64_t lo, int64_t hi) {
        if (hi <= lo) return lo;
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(Next() % span);
    }
    // True with the given chance (0..1).
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
    // A generator of its own for one part of the run, so that adding draws to one part leaves
    // the others' draws as they were.
    DrillRandom Fork(uint64_t salt) { return DrillRandom(Next() ^ (salt * 0xD6E8FEB86659FD93ull)); }

private:
    uint64_t state_;
};

}  // namespace qvx
