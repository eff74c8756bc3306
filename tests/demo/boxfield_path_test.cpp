// The stored camera path of the box field flight: the recorded keys, the bounds, the view
// rows at every key and after interpolation, smooth motion, and clearance from every box
// at the moment the camera passes it.
#include "demo/boxfield.h"
#include "demo/boxfield_path.h"
#include "engine/base/mathx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{

struct V {
    double x, y, z;
};
V at(const Splinept& p)
{
    return {p.x, p.y, p.z};
}
V spline(float x, const Splinept* table)
{
    float out[3];
    splinePoint(x, table, pcnt, out);
    return {out[0], out[1], out[2]};
}
double dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(V a)
{
    return std::sqrt(dot(a, a));
}
double distance(V a, V b)
{
    return length({a.x - b.x, a.y - b.y, a.z - b.z});
}

struct Listed {
    int key;
    V pos, x, y, z;
};
const Listed listed[] = {
    {0, {-126.680, -0.078, 0.000}, {0.000, 0.000, 1.000}, {-0.003, -1.000, 0.000}, {-1.000, 0.003, 0.000}},
    {1, {-111.057, -0.238, 0.000}, {0.000, 0.000, 1.000}, {-0.017, -1.000, 0.000}, {-1.000, 0.017, 0.000}},
    {16, {-75.792, 4.502, -0.101}, {0.049, -0.048, 0.998}, {-0.037, 0.998, 0.050}, {0.998, 0.040, -0.048}},
    {32, {-5.469, -0.340, 27.527}, {0.088, -0.020, 0.996}, {0.894, 0.443, -0.070}, {0.440, -0.896, -0.057}},
    {48, {29.444, 9.112, 1.158}, {0.839, 0.085, -0.537}, {-0.005, 0.989, 0.149}, {-0.544, 0.122, -0.830}},
    {63, {33.221, -55.690, 2.946}, {0.057, -0.008, 0.998}, {0.983, -0.173, -0.057}, {-0.173, -0.985, 0.002}},
};

void expectNear3(V stored, V expected, int key, const char* table)
{
    // To three decimals, as recorded.
    const double tolerance = 0.0005 + 1e-6;
    EXPECT_NEAR(stored.x, expected.x, tolerance) << table << " key " << key;
    EXPECT_NEAR(stored.y, expected.y, tolerance) << table << " key " << key;
    EXPECT_NEAR(stored.z, expected.z, tolerance) << table << " key " << key;
}

TEST(BoxFieldPath, PassesThroughTheRecordedKeys)
{
    for (const Listed& l : listed) {
        expectNear3(at(postab[l.key]), l.pos, l.key, "postab");
        expectNear3(at(xtab[l.key]), l.x, l.key, "xtab");
        expectNear3(at(ytab[l.key]), l.y, l.key, "ytab");
        expectNear3(at(ztab[l.key]), l.z, l.key, "ztab");
    }
    for (int k = 0; k < pcnt; ++k)
        for (const Splinept* table : {postab, xtab, ytab, ztab})
            EXPECT_EQ(table[k].time, static_cast<float>(k));
}

TEST(BoxFieldPath, TranslationReachesExactlyItsBounds)
{
    V low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (int k = 0; k < pcnt; ++k) {
        low = {std::min(low.x, double(postab[k].x)), std::min(low.y, double(postab[k].y)),
               std::min(low.z, double(postab[k].z))};
        high = {std::max(high.x, double(postab[k].x)), std::max(high.y, double(postab[k].y)),
                std::max(high.z, double(postab[k].z))};
    }
    EXPECT_NEAR(low.x, -126.68, 1e-4);
    EXPECT_NEAR(high.x, 33.221, 1e-4);
    EXPECT_NEAR(low.y, -55.69, 1e-4);
    EXPECT_NEAR(high.y, 9.913, 1e-4);
    EXPECT_NEAR(low.z, -5.105, 1e-4);
    EXPECT_NEAR(high.z, 35.077, 1e-4);
}

// The rows form a mirrored orthonormal frame, x = z cross y, at every key; between keys
// the spline keeps them close to one, since the scene uses them without normalising.
TEST(BoxFieldPath, RowsAreOrthonormalAtKeysAndAfterInterpolation)
{
    auto check = [](V x, V y, V z, double tolerance, const char* where, double position) {
        EXPECT_NEAR(length(x), 1.0, tolerance) << where << position;
        EXPECT_NEAR(length(y), 1.0, tolerance) << where << position;
        EXPECT_NEAR(length(z), 1.0, tolerance) << where << position;
        EXPECT_NEAR(dot(x, y), 0.0, tolerance) << where << position;
        EXPECT_NEAR(dot(y, z), 0.0, tolerance) << where << position;
        EXPECT_NEAR(dot(z, x), 0.0, tolerance) << where << position;
        EXPECT_NEAR(dot(cross(z, y), x), 1.0, 3 * tolerance) << where << position;
    };
    for (int k = 0; k < pcnt; ++k)
        check(at(xtab[k]), at(ytab[k]), at(ztab[k]), 1e-5, "key ", k);
    for (int s = 0; s < pcnt * 64; ++s) {
        const float x = static_cast<float>(s) / (pcnt * 64);
        check(spline(x, xtab), spline(x, ytab), spline(x, ztab), 0.01, "path position ", x);
    }
}

// Over the scene's time range (t from 0.1 to 9, the path at t / 9), at the fine steps of
// a fast frame rate: no jumps in position or view, and never inside or grazing a box.
TEST(BoxFieldPath, FlightIsSmoothAndClearOfTheBoxes)
{
    static float centres[3 * kBoxFieldCount], halves[3 * kBoxFieldCount];
    V lastPosition{}, lastView{};
    double nearest = 1e9;
    std::set<int> beamsPassed;
    for (int i = 0;; ++i) {
        const float t = 0.1f + 0.004f * static_cast<float>(i);
        if (t >= 9.0f)
            break;
        const V p = spline(t / 9.0f, postab);
        const V camera{-p.x, -p.y, -p.z};
        const V view = spline(t / 9.0f, ztab);
        if (i > 0) {
            // The fastest stretch, out of the sphere's glare, covers about 110 units a block.
            EXPECT_LT(distance(camera, lastPosition), 0.6) << "t = " << t;
            EXPECT_GT(dot(view, lastView) / (length(view) * length(lastView)), std::cos(2.0 * PI_APPROX / 180.0))
                << "t = " << t;
        }
        lastPosition = camera;
        lastView = view;

        buildBoxField(t, centres, halves);
        for (int b = 0; b < kBoxFieldCount; ++b) {
            const float* c = centres + 3 * b;
            const float* h = halves + 3 * b;
            const double dx = std::max(std::fabs(camera.x - c[0]) - h[0], 0.0);
            const double dy = std::max(std::fabs(camera.y - c[1]) - h[1], 0.0);
            const double dz = std::max(std::fabs(camera.z - c[2]) - h[2], 0.0);
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            ASSERT_GT(d, 0.9) << "box " << b << " at t = " << t;
            nearest = std::min(nearest, d);
            if (d < 4.0 && std::max({h[0], h[1], h[2]}) > 20.0f)
                beamsPassed.insert(b);
        }
    }
    // A flight close past the boxes and the beams, not through empty space.
    EXPECT_LT(nearest, 1.5);
    EXPECT_GE(beamsPassed.size(), 10u);
}

} // namespace
