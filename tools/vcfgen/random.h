#pragma once

// xoshiro256** seeded through splitmix64: fast, and the same numbers for the
// same seed on every platform and standard library (std::*_distribution is
// implementation-defined, so it is not used anywhere in vcfgen).

#include <cstdint>

class Random
{
public:
    explicit Random(uint64_t seed)
    {
        for (uint64_t &word : state)
            word = splitMix(seed);
    }

    uint64_t next()
    {
        const uint64_t result = rotateLeft(state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotateLeft(state[3], 45);
        return result;
    }

    // Uniform in [0, bound); the multiply-shift bias is far below what matters here.
    uint32_t below(uint32_t bound) { return uint32_t(((next() >> 32) * bound) >> 32); }

    // Uniform in [low, high].
    int between(int low, int high) { return low + int(below(uint32_t(high - low + 1))); }

    // Uniform in [0, 1) with 53 random bits.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    bool chance(double probability) { return unit() < probability; }

private:
    static uint64_t rotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    static uint64_t splitMix(uint64_t &x)
    {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    uint64_t state[4];
};
