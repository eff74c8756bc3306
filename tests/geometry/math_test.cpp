// The numeric toolkit against its known values: the generator's sequence and edges, the
// shaping curves, the table sine, the spline's clamped ends, and the path camera's
// matrices on a real context.
#include "engine/base/mathx.h"
#include "engine/graphics/render/viewport.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "tests/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The state that steps to target: (target - 1) / 69069 modulo 2^32.
uint32_t stateBefore(uint32_t target)
{
    uint32_t inverse = 69069; // Newton's iteration for the inverse of an odd number mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 69069u * inverse;
    return (target - 1u) * inverse;
}

// The generator's state is a global: each test gets it back as it found it.
class Random : public ::testing::Test
{
    EngineStateSnapshot saved;
};

TEST_F(Random, SequenceFromZeroSharedByBothKinds)
{
    randomState = 0;
    const int32_t values[] = {0, 0, 3628, 25004, 5897, 29585};
    const uint32_t states[] = {1, 69070, 475628535, 3277404108u, 772999773, 3877832058u};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(randomInt(), values[i]) << "draw " << i;
        EXPECT_EQ(randomState, states[i]) << "draw " << i;
    }
    // A float draw takes the same step.
    randomState = 0;
    randomInt();
    randomFloat();
    EXPECT_EQ(randomState, 69070u);
    EXPECT_EQ(randomInt(), 3628);
}

TEST_F(Random, JumpingAheadLandsWhereTheDrawsWould)
{
    for (uint32_t start : {0u, 143613u, 0xFFFFFFFFu}) {
        for (uint64_t n : {0u, 1u, 2u, 3u, 1000u, 73728u}) {
            randomState = start;
            for (uint64_t i = 0; i < n; ++i)
                randomInt();
            EXPECT_EQ(randomStateAfter(start, n), randomState) << "from " << start << ", " << n << " draws";
        }
    }
    // The generator runs through all 2^32 states before it repeats, so counts wrap there.
    EXPECT_EQ(randomStateAfter(12345u, 1ull << 32), 12345u);
    EXPECT_EQ(randomStateAfter(12345u, (1ull << 32) + 5), randomStateAfter(12345u, 5));
    EXPECT_EQ(randomStateAfter(7u, UINT64_MAX), stateBefore(7u));
    EXPECT_EQ(randomStateAfter(randomStateAfter(7u, 123456789u), 987654321u), randomStateAfter(7u, 1111111110u));
}

TEST_F(Random, FloatScaleReachesJustAboveOne)
{
    struct Case {
        uint32_t newState;
        float low, high;
    };
    const Case cases[] = {
        {0u, 0.0f, 0.0f},
        {69070u, 69070 * 2.3293911438173694e-10f, 69070 * 2.3293911438173694e-10f},
        {4292967296u, 1.0f, 1.0f},
        {0xFFFFFFFFu, 1.000465f, 1.000467f},
        {2147483648u, 0.50023f, 0.50024f},
    };
    for (const Case& c : cases) {
        randomState = stateBefore(c.newState);
        const float value = randomFloat();
        EXPECT_EQ(randomState, c.newState);
        EXPECT_GE(value, c.low) << "state " << c.newState;
        EXPECT_LE(value, c.high) << "state " << c.newState;
    }
}

TEST(Curves, KnownValues)
{
    struct Case {
        float (*function)(float);
        const char* name;
        float x, expected;
    };
    const Case cases[] = {
        {ease, "ease", -0.5f, 0.0f},
        {ease, "ease", 0.0f, 0.0f},
        {ease, "ease", 0.5f, 0.4999975f}, // cos(PI_APPROX / 2) is not exactly 0
        {ease, "ease", 1.0f, 1.0f},
        {ease, "ease", 2.0f, 1.0f},
        {triangleWave, "triangleWave", 0.0f, -1.0f},
        {triangleWave, "triangleWave", 0.5f, 0.0f},
        {triangleWave, "triangleWave", 1.0f, 1.0f},
        {triangleWave, "triangleWave", 1.5f, 0.0f},
        {triangleWave, "triangleWave", 2.0f, -1.0f},
        {triangleWave, "triangleWave", -0.5f, 0.0f},
        {triangleWave, "triangleWave", 3.25f, 0.5f},
        {tentWave, "tentWave", 0.25f, 0.5f},
        {tentWave, "tentWave", 0.5f, 1.0f},
        {tentWave, "tentWave", 0.75f, 0.5f},
        {tentWave, "tentWave", 2.0f, 0.0f},
        {tentWave, "tentWave", -0.25f, -0.5f}, // not mirrored
        {tentWave, "tentWave", -0.75f, -1.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.function(c.x), c.expected, 2e-7f) << c.name << "(" << c.x << ")";
}

TEST(TableSine, KnownValuesAndPeriod)
{
    struct Case {
        float u, expected, tolerance;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},      {0.25f, 1.0f, 0.0f},
        {0.5f, 0.00001f, 1e-7f}, // PI_APPROX is 1e-5 short of pi
        {1.25f, 1.0f, 0.0f},     {-0.25f, -1.0f, 0.0f},
        {1e9f, 0.0f, 0.0f}, // a whole number of periods, reduced without overflow
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tableSin(c.u), c.expected, c.tolerance) << "u " << c.u;
    EXPECT_TRUE(std::isnan(tableSin(std::numeric_limits<float>::quiet_NaN())));

    // Between the entries: linear interpolation of sin(2 PI_APPROX u) over one period,
    // repeated. The last segment closes onto T[0] = 0 and is off by up to 2e-5; negative u
    // extrapolates from the segment above it, which costs a few times the interpolation error.
    for (float u = -1.5f; u < 1.5f; u += 0.0123f) {
        const double inPeriod = u - std::floor(double(u));
        const double tolerance = u < 0.0f ? 1e-5 : inPeriod < 2047.0 / 2048 ? 2e-6 : 2.5e-5;
        EXPECT_NEAR(tableSin(u), std::sin(2.0 * PI_APPROX * inPeriod), tolerance) << "u " << u;
    }
    // Negative u extrapolates along the segment from T[0] to T[1].
    const float t1 = tableSin(1.0f / 2048.0f);
    EXPECT_NEAR(tableSin(-0.1f / 2048.0f), -0.1f * t1, 1e-9f);
}

// Keys (k, k^2, -k); the time field is garbage on purpose, it is never read.
std::vector<Splinept> squareKeys(int count)
{
    std::vector<Splinept> keys;
    for (int k = 0; k < count; ++k)
        keys.push_back({999.0f, float(k), float(k * k), -float(k)});
    return keys;
}

TEST(Spline, ClampedCatmullRom)
{
    const std::vector<Splinept> keys = squareKeys(64);
    struct Case {
        float x;
        float expected[3];
        float tolerance;
    };
    // -0.0625 * K61 + 0.625 * K62 + 0.4375 * K63: the end weight doubled at the last key.
    const float endX = -0.0625f * 61 + 0.625f * 62 + 0.4375f * 63;
    const float endY = -0.0625f * 3721 + 0.625f * 3844 + 0.4375f * 3969;
    // On the first segment (keys 0, 0, 0, 1) the curve swings away from key 1 by
    // 0.5 f^2 (1 - f) of the distance, most at f = 2/3.
    const float f = 2.0f / 3.0f;
    const float swing = -0.5f * f * f * (1.0f - f);
    const Case cases[] = {
        {0.0f, {0, 0, 0}, 0.0f},
        {2.0f / 64.0f, {1, 1, -1}, 1e-5f},
        {10.0f / 64.0f, {9, 81, -9}, 1e-4f},
        {1.0f, {0, 0, 0}, 0.0f},
        {65.0f / 64.0f, {0, 0, 0}, 1e-6f},
        {63.5f / 64.0f, {endX, endY, -endX}, 1e-3f},
        {f / 64.0f, {swing, swing, -swing}, 1e-6f},
        {-0.5f / 64.0f, {0, 0, 0}, 0.0f},
        {std::numeric_limits<float>::infinity(), {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        float out[3];
        splinePoint(c.x, keys.data(), 64, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], c.tolerance) << "x " << c.x << " coordinate " << i;
    }
    EXPECT_NEAR(swing, -0.074074f, 1e-6f);

    // Key 63 is reached only in the limit x -> 1.
    float out[3];
    splinePoint(std::nextafter(1.0f, 0.0f), keys.data(), 64, out);
    EXPECT_NEAR(out[0], 63.0f, 1e-3f);
}

TEST(Spline, EqualKeysGiveThatPointAndBadCountsGiveZero)
{
    const std::vector<Splinept> keys(5, Splinept{0.0f, 1.5f, -2.0f, 7.0f});
    for (float x : {0.0f, 0.1f, 0.37f, 0.5f, 0.99f, 1.3f}) {
        float out[3];
        splinePoint(x, keys.data(), 5, out);
        EXPECT_NEAR(out[0], 1.5f, 1e-6f) << x;
        EXPECT_NEAR(out[1], -2.0f, 1e-6f) << x;
        EXPECT_NEAR(out[2], 7.0f, 1e-6f) << x;
    }
    float out[3] = {1, 1, 1};
    splinePoint(0.5f, keys.data(), 0, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
    splinePoint(0.5f, keys.data(), 1, out);
    EXPECT_EQ(out[0], 1.5f) << "a single key is the whole path";
}

class PathCamera : public GLTest
{
};

// A quarter turn about z and the negated position (1, 2, 3): view = R (v + P).
TEST_F(PathCamera, RowsAreTheAxesAndThePositionIsAdded)
{
    const std::vector<Splinept> xtab(4, Splinept{0, 0, 1, 0});
    const std::vector<Splinept> ytab(4, Splinept{0, -1, 0, 0});
    const std::vector<Splinept> ztab(4, Splinept{0, 0, 0, 1});
    const std::vector<Splinept> postab(4, Splinept{0, 1, 2, 3});
    pathCamera(0.3f, postab.data(), xtab.data(), ytab.data(), ztab.data(), 4);

    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    const float v[3] = {10, 20, 30};
    float eye[3];
    for (int r = 0; r < 3; ++r)
        eye[r] = mv[r] * v[0] + mv[4 + r] * v[1] + mv[8 + r] * v[2] + mv[12 + r];
    // v + P = (11, 22, 33); rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    EXPECT_NEAR(eye[0], 22.0f, 1e-4f);
    EXPECT_NEAR(eye[1], -11.0f, 1e-4f);
    EXPECT_NEAR(eye[2], 33.0f, 1e-4f);

    // 60 degree field at 16:9, near 0.1, far 1000.
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    const float focal = float(1.0 / std::tan(30.0 * 3.141592653589793 / 180.0));
    EXPECT_NEAR(p[5], focal, 1e-5f);
    EXPECT_NEAR(p[0], focal * 9.0f / 16.0f, 1e-5f);
    EXPECT_NEAR(p[14], float(-2.0 * 1000 * 0.1 / (1000 - 0.1)), 1e-5f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], 96);
    EXPECT_EQ(viewport[3], 576);
}

} // namespace
