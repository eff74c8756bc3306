// The tree's point generator and its matrix code. The maps are built here in single
// precision, factor by factor in the order a GL matrix stack multiplies them, which is
// much cheaper than 1024 round trips through the driver's stack per frame.
#include "demo/tree_points.h"

#include "engine/base/mathx.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kTreeSeed = 0x017BDFFC;
constexpr int kTreeChoices = 32768;

uint8_t selector[256];
float parameters[256];
uint8_t choices[kTreeChoices];

// m <- m * f, both column-major.
void multiply(TreeMatrix& m, const TreeMatrix& f)
{
    TreeMatrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = m.m[row] * f.m[4 * c] + m.m[4 + row] * f.m[4 * c + 1] + m.m[8 + row] * f.m[4 * c + 2] +
                               m.m[12 + row] * f.m[4 * c + 3];
    m = r;
}

constexpr TreeMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The GL rotation by degrees about the normalised axis; GL converts degrees with the
// exact pi, so this does too, to give the same matrices. A zero axis turns nothing.
void rotate(TreeMatrix& m, float degrees, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f)
        return;
    x /= length, y /= length, z /= length;
    const double radians = degrees * (3.14159265358979323846 / 180.0);
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    const float k = 1.0f - c;
    const TreeMatrix r = {{
        x * x * k + c, y * x * k + z * s, x * z * k - y * s, 0, //
        x * y * k - z * s, y * y * k + c, y * z * k + x * s, 0, //
        x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0, //
        0, 0, 0, 1,                                             //
    }};
    multiply(m, r);
}

void translate(TreeMatrix& m, float x, float y, float z)
{
    for (int row = 0; row < 4; ++row)
        m.m[12 + row] += m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z;
}

void scale(TreeMatrix& m, float x, float y, float z)
{
    for (int row = 0; row < 4; ++row) {
        m.m[row] *= x;
        m.m[4 + row] *= y;
        m.m[8 + row] *= z;
    }
}

} // namespace

void buildStrandMaps(float h, TreeMatrix maps[4])
{
    const float* P = parameters;
    maps[0] = kIdentity;
    rotate(maps[0], 5.0f * h + 45.0f, P[0], P[1], P[2]);
    scale(maps[0], 0.9f, 0.9f, 0.9f);
    for (int j = 1; j < 4; ++j) {
        TreeMatrix& m = maps[j];
        m = kIdentity;
        rotate(m, 180.0f * h * (0.5f + P[3 + j]), P[10 + j], P[14 + j], P[18 + j]);
        translate(m, 2.0f * P[22 + j], 2.0f * P[26 + j], 2.0f * P[30 + j]);
        scale(m, -0.5f, 0.5f, -0.5f);
        rotate(m, 90.0f * h * (0.5f + P[34 + j]), P[36 + j], P[40 + j], P[44 + j]);
    }
}

void makeTreeTables()
{
    randomState = kTreeSeed;
    for (int k = 0; k < 256; ++k)
        selector[k] = static_cast<uint8_t>(k % 4);
    for (float& p : parameters)
        p = randomFloat() - 0.5f;
    for (uint8_t& k : choices)
        k = static_cast<uint8_t>(randomInt() & 0xFF);
}

void generateTreePoints(float x, float* positions, float* sizes)
{
    randomState = kTreeSeed;

    TreeMatrix maps[4];
    for (int i = 0; i < kTreeStrands; ++i) {
        const float h = static_cast<float>(0.005 * i + x);
        const float size = 0.5f * tentWave(static_cast<float>(i) / kTreeStrands) + 0.1f;
        buildStrandMaps(h, maps);

        float p[3] = {0.0f, 0.25f, 0.0f};
        auto step = [&](int k) {
            const float* m = maps[selector[choices[k]]].m;
            const float q0 = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
            const float q1 = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
            const float q2 = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
            p[0] = q0, p[1] = q1, p[2] = q2;
        };
        for (int k = 0; k < kTreeWarmUp; ++k)
            step(k);

        float* out = positions + 3 * kTreeSteps * i;
        float* outSizes = sizes + kTreeSteps * i;
        for (int l = 0; l < kTreeSteps; ++l) {
            // Each sparkle waits at the stem's foot, climbs it while v goes 0 -> 1 and
            // moves out to its place in the fractal while v goes 1 -> 2.
            const float v = 0.4375f * x - static_cast<float>(l) / 64.0f;
            const float climb = std::clamp(v, 0.0f, 1.0f);
            const float a = 1.0f - std::clamp(v - 1.0f, 0.0f, 1.0f);
            const float spread = 0.25f * (1.0f - a * a);
            step(l);
            out[3 * l] = spread * p[0];
            out[3 * l + 1] = climb - 1.0f + spread * p[1];
            out[3 * l + 2] = spread * p[2];
            outSizes[l] = size;
        }
    }
}

const float* treeParameters()
{
    return parameters;
}

const uint8_t* treeChoices()
{
    return choices;
}

const uint8_t* treeSelector()
{
    return selector;
}

int treeSparkleCount(float t)
{
    return static_cast<int>(kTreeSparkles * (1.0f - std::clamp(t - 3.5f, 0.0f, 1.0f)));
}
