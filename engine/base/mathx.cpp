// The numeric toolkit. Where a step is single or double precision matters: the scenes'
// layouts are computed from these values every frame, so the roundings are part of the
// picture. Every angle uses PI_APPROX.
#include "engine/base/mathx.h"

#include <algorithm>
#include <cmath>

uint32_t randomState = 0;

namespace
{

constexpr int kSineTableSize = 2048;
float sineTable[kSineTableSize];
bool sineTableBuilt = false;

uint32_t stepRandom()
{
    randomState = randomState * 69069u + 1u;
    return randomState;
}

const Splinept& key(const Splinept* keys, int32_t count, int64_t index)
{
    return keys[std::clamp<int64_t>(index, 0, count - 1)];
}

} // namespace

void buildSineTable()
{
    for (int i = 0; i < kSineTableSize; ++i)
        sineTable[i] = static_cast<float>(std::sin(i * 0.00048828125 * PI_APPROX * 2.0));
    sineTableBuilt = true;
}

uint32_t randomStateAfter(uint32_t state, uint64_t draws)
{
    // One draw is the map s -> 69069 s + 1 (mod 2^32). Squaring the map doubles the steps
    // it takes ((a, c) -> (a^2, (a + 1) c)); the powers for the set bits of `draws` are
    // applied one after another (they commute, being powers of the same map).
    uint32_t a = 69069u, c = 1u;
    for (; draws != 0; draws >>= 1) {
        if (draws & 1u)
            state = a * state + c;
        c = (a + 1u) * c;
        a *= a;
    }
    return state;
}

int32_t randomInt()
{
    return static_cast<int32_t>(stepRandom() >> 17);
}

float randomFloat()
{
    // 1 / (2^32 - 2,000,000), not 1 / 2^32: the top states give values just above 1.
    return static_cast<float>(static_cast<double>(stepRandom()) * 2.3293911438173694e-10);
}

float ease(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return static_cast<float>(1.0 - (0.5 * std::cos(PI_APPROX * x) + 0.5));
}

float triangleWave(float x)
{
    const float a = static_cast<float>(std::fmod(std::fabs(static_cast<double>(x)), 2.0));
    const float w = a <= 1.0f ? a : 1.0f - (a - 1.0f);
    return static_cast<float>((w - 0.5) * 2.0);
}

float tentWave(float x)
{
    // fmod keeps the sign of x, so negative inputs are not mirrored.
    const float a = static_cast<float>(std::fmod(static_cast<double>(x), 1.0));
    if (a > 0.5f)
        return static_cast<float>(0.5 - (a - 0.5)) * 2.0f;
    return a * 2.0f;
}

float tableSin(float u)
{
    if (!sineTableBuilt)
        buildSineTable();
    if (std::isnan(u))
        return u;
    float b = u * static_cast<float>(kSineTableSize);
    // From 2^24 on every float is a whole number, so reducing by whole periods is exact
    // and keeps the index cast in range.
    if (std::fabs(b) >= 16777216.0f)
        b = static_cast<float>(std::fmod(static_cast<double>(b), static_cast<double>(kSineTableSize)));
    const int32_t i = static_cast<int32_t>(b);
    const float f = b - static_cast<float>(i);
    const uint32_t index = static_cast<uint32_t>(i);
    return f * sineTable[(index + 1) & (kSineTableSize - 1)] + (1.0f - f) * sineTable[index & (kSineTableSize - 1)];
}

void splinePoint(float x, const Splinept* keys, int32_t count, float out[3])
{
    if (count <= 0 || !keys) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float a = static_cast<float>(count) * x;
    // A non-finite position has no segment: stay on the first key.
    const float n = std::isfinite(a) ? std::floor(a) : 0.0f;
    const float f = std::isfinite(a) ? a - n : 0.0f;
    // Remainder with the sign of n; fmod is exact for whole numbers of any size.
    const int64_t r = static_cast<int64_t>(std::fmod(static_cast<double>(n), static_cast<double>(count)));

    const int64_t i0 = std::clamp<int64_t>(r - 2, 0, count - 1);
    const int64_t i1 = std::clamp<int64_t>(r - 1, 0, count - 1);
    const int64_t i2 = std::clamp<int64_t>(r, 0, count - 1);
    const int64_t i3 = std::clamp<int64_t>(r + 1, 0, count - 1);

    const float h = f * f * (3.0f - 2.0f * f);
    float w0 = -0.5f * f * (1.0f - f) * (1.0f - f);
    float w3 = -0.5f * f * f * (1.0f - f);
    // At a clamped end the tangent becomes the one-sided difference to the inner neighbour.
    if (i0 == i1)
        w0 *= 2.0f;
    if (i3 == i2)
        w3 *= 2.0f;
    const float w1 = 1.0f - h - w3;
    const float w2 = h - w0;

    const Splinept& p0 = key(keys, count, i0);
    const Splinept& p1 = key(keys, count, i1);
    const Splinept& p2 = key(keys, count, i2);
    const Splinept& p3 = key(keys, count, i3);
    out[0] = w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x;
    out[1] = w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y;
    out[2] = w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z;
}
