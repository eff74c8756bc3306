// Deterministic value noise for the pictures, built from an integer hash (no shared random
// state, so each picture is independent of the order they are drawn in). The x axis can be
// made periodic, which is how the iris stays seamless where its longitude wraps.
#pragma once

#include <cmath>
#include <cstdint>

namespace picnoise
{

inline uint32_t hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uniform in 0..1 for one lattice point.
inline float lattice(int32_t x, int32_t y, uint32_t seed)
{
    return float(hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Smooth value noise in 0..1. With period > 0 the lattice repeats every period cells in x.
inline float value(float x, float y, int period, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    int32_t x0 = int32_t(fx), y0 = int32_t(fy);
    int32_t x1 = x0 + 1;
    if (period > 0) {
        // Callers stay within a turn or so of 0..period, so a loop beats a division.
        while (x0 < 0)
            x0 += period;
        while (x0 >= period)
            x0 -= period;
        x1 = x0 + 1 == period ? 0 : x0 + 1;
    }
    const float u = x - fx, v = y - fy;
    const float su = u * u * (3.0f - 2.0f * u), sv = v * v * (3.0f - 2.0f * v);
    const float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    const float c = lattice(x0, y0 + 1, seed), d = lattice(x1, y0 + 1, seed);
    return (a + (b - a) * su) + ((c + (d - c) * su) - (a + (b - a) * su)) * sv;
}

// A few octaves of value noise, each doubling the frequency (and the x period), in 0..1.
inline float fractal(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * value(x, y, period, seed + uint32_t(i) * 101u);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

} // namespace picnoise
