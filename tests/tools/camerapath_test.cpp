// The camera path generator: the committed tables are what it writes now, the recorded
// rows survive being made orthonormal, and the clearance repair gets a key out of a box.
#include "tools/camerapath/camerapath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

double dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

const CameraPath& builtPath()
{
    static CameraPath path;
    static bool built = false;
    if (!built) {
        std::string error;
        EXPECT_TRUE(buildCameraPath(path, error)) << error;
        built = true;
    }
    return path;
}

TEST(CameraPathTool, CommittedTablesAreTheToolsOutput)
{
    std::ifstream file("demo/boxfield_path.cpp", std::ios::binary);
    ASSERT_TRUE(file) << "run from the repo root";
    std::stringstream committed;
    committed << file.rdbuf();
    EXPECT_EQ(committed.str(), pathSource(builtPath()))
        << "demo/boxfield_path.cpp is stale: cmake --build build --target camerapath_write";
}

TEST(CameraPathTool, RecordedRowsBecomeOrthonormalAndRoundBack)
{
    for (const FixedKey& key : fixedKeys) {
        Vec3d rows[3];
        nearestOrthonormal(key.rows, rows);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(dot(rows[i], rows[i]), 1.0, 1e-12) << "key " << key.key;
            EXPECT_NEAR(dot(rows[i], rows[(i + 1) % 3]), 0.0, 1e-12) << "key " << key.key;
            const double in[3] = {key.rows[i].x, key.rows[i].y, key.rows[i].z};
            const double out[3] = {rows[i].x, rows[i].y, rows[i].z};
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(out[j], in[j], 0.0005) << "key " << key.key << " row " << i;
        }
    }
    // A skewed frame keeps its handedness: a mirrored one stays mirrored.
    const Vec3d skewed[3] = {{-1.0, 0.1, 0.0}, {0.05, 1.0, 0.02}, {0.0, -0.03, 0.9}};
    Vec3d rows[3];
    nearestOrthonormal(skewed, rows);
    const Vec3d c{rows[1].y * rows[2].z - rows[1].z * rows[2].y, rows[1].z * rows[2].x - rows[1].x * rows[2].z,
                  rows[1].x * rows[2].y - rows[1].y * rows[2].x};
    EXPECT_NEAR(dot(rows[0], c), -1.0, 1e-12);
}

TEST(CameraPathTool, RepairMovesAKeyOutOfABox)
{
    CameraPath path = builtPath();
    // Key 25 (reached at t = 9 * 26 / 64) into the middle of the nearest box at that time.
    const int key = 25;
    const float t = 9.0f * (key + 1) / kPathKeyCount;
    const std::vector<Obstacle> boxes = boxFieldAt(t);
    const Obstacle* nearest = &boxes[0];
    for (const Obstacle& box : boxes)
        if (distanceToBox(path.keys[key].position, box) < distanceToBox(path.keys[key].position, *nearest))
            nearest = &box;
    path.keys[key].position = nearest->centre;
    ASSERT_LT(distanceToBox(cameraAt(path, t), *nearest), 1e-3);

    Vec3d movable[kPathKeyCount];
    for (int k = 0; k < kPathKeyCount; ++k)
        movable[k] = {1.0, 1.0, 1.0};
    EXPECT_TRUE(repairClearance(path, movable, 200));
    const PathReport report = measureCameraPath(path);
    EXPECT_GE(report.minClearance, kClearanceGoal);

    // A key that may not move stays where it is, and then the box cannot be left.
    CameraPath held = builtPath();
    held.keys[key].position = nearest->centre;
    movable[key] = {0.0, 0.0, 0.0};
    movable[key - 1] = movable[key + 1] = {0.0, 0.0, 0.0};
    EXPECT_FALSE(repairClearance(held, movable, 20));
    EXPECT_EQ(held.keys[key].position.x, nearest->centre.x);
}

} // namespace
