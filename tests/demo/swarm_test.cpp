// Scene four on the headless GL: the camera's approach, the draws per frame, the batches,
// the moments without a direction (t = 0, a point at the centre), the white ground, the
// eyelid's numbers. Its frames through the Director are golden frames (golden_test.cpp).
#include "demo/assets.h"
#include "demo/boxfield.h"
#include "demo/director.h"
#include "demo/scenes.h"
#include "demo/swarm.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/demo/demo_fixture.h"
#include "tests/demo/draw_recorder.h"
#include "tests/demo/scene_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

class Swarm : public DemoTest
{
  protected:
    static Texture* output() { return &glowChain->levels[0]; }
    static void draw(float t, int flags = 0) { drawScene(kBoxSwarm, t, t + 28.0f, nullptr, flags, output()); }
};

double length(const float v[3])
{
    return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

// On the swarm's first frame (block 28) the box field draws first, into the cross-fade's
// picture; loading draws the table from where the field's layout leaves the generator.
TEST_F(Swarm, TableStartsWhereTheBoxFieldLeavesTheGenerator)
{
    std::vector<float> centres(3 * kBoxFieldCount), halves(3 * kBoxFieldCount);
    buildBoxField(28.0f - 19.75f, centres.data(), halves.data());
    const float* table = swarmTable();
    for (int j = 0; j < kSwarmCount; ++j)
        ASSERT_EQ(table[j], randomFloat()) << "value " << j;
}

TEST(SwarmLayout, CameraClosesInFrom90To40)
{
    const struct {
        float t;
        double distance;
    } cases[] = {{0.0f, 90.0}, {2.5f, 77.5}, {5.0f, 65.0}, {9.0f, 45.0}, {10.0f, 40.0}};
    for (const auto& c : cases) {
        const Camera camera = swarmCamera(c.t);
        EXPECT_NEAR(length(camera.eye), c.distance, 1e-3) << "t = " << c.t;
        EXPECT_EQ(camera.fovY, 45.0f);
        EXPECT_EQ(camera.roll, 20.0f);
        EXPECT_EQ(camera.centre[0], 0.0f);
        EXPECT_EQ(camera.up[1], 1.0f);
    }
    // At t = 0 every sine is 0; the eye is where the next moments continue from.
    const Camera first = swarmCamera(0.0f);
    const Camera next = swarmCamera(0.001f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(first.eye[i]));
        EXPECT_NEAR(first.eye[i], next.eye[i], 0.05);
    }
}

TEST(SwarmLayout, TakesThreeDrawsForTheCameraAndFifteenPerBox)
{
    static float points[3 * kSwarmCount], sizes[3 * kSwarmCount];
    for (float t : {0.0f, 4.0f, 9.5f}) {
        swarmCamera(t);
        buildSwarmBoxes(t, points, sizes);
        EXPECT_EQ(drawsSince(kSwarmSeed, randomState), 45003) << "t = " << t;
    }
}

// At t = 0 every sine factor of box 0 is sin(0): its point is the centre, q = 10 / 0.
TEST(SwarmLayout, BoxAtTheCentreStaysFinite)
{
    static float points[3 * kSwarmCount], sizes[3 * kSwarmCount];
    swarmCamera(0.0f);
    buildSwarmBoxes(0.0f, points, sizes);
    EXPECT_EQ(points[0], 0.0f);
    EXPECT_EQ(points[1], 0.0f);
    EXPECT_EQ(points[2], 0.0f);
    for (float v : sizes)
        ASSERT_TRUE(std::isfinite(v));
    // Elsewhere q = 10 / |p|: wide and short near the centre, narrow and long far out.
    swarmCamera(3.0f);
    buildSwarmBoxes(3.0f, points, sizes);
    for (int k = 0; k < kSwarmCount; ++k) {
        const double q = 10.0 / length(points + 3 * k);
        ASSERT_GE(sizes[3 * k], 0.5 * 0.1 * q * 0.999) << "box " << k;
        ASSERT_LE(sizes[3 * k + 1], 0.5 * 1.1 / q * 1.001) << "box " << k;
    }
}

TEST(SwarmLayout, EyelidNarrowsToTheEyeAndShuts)
{
    const struct {
        float t;
        float width;
    } widths[] = {{5.0f, 2.0f}, {5.5f, 1.25f}, {6.0f, 1.0f}, {7.3f, 1.0f}, {9.5f, 1.0f}};
    for (const auto& c : widths) {
        float h = 0.0f, w = 0.0f;
        swarmEyelid(c.t, &h, &w);
        EXPECT_FLOAT_EQ(w, c.width) << "t = " << c.t;
    }
    float h = 0.0f, w = 0.0f;
    swarmEyelid(7.5f, &h, &w);
    EXPECT_NEAR(h, 0.9f, 1e-3); // open between the blinks
    swarmEyelid(7.0f, &h, &w);
    EXPECT_LT(h, 1e-4f); // shut for a moment at the whole block
    for (float t : {9.0f, 9.4f, 10.0f}) {
        swarmEyelid(t, &h, &w);
        EXPECT_LE(h, 0.0f) << "t = " << t; // closed from t = 9
    }
}

TEST_F(Swarm, DrawsTheBoxesIn23BatchesOf128AndOneOf56)
{
    draw(1.0f); // the particle spin tables are made on the first particle batch
    DrawRecorder recorder;
    draw(4.0f);
    ASSERT_GE(recorder.counts.size(), 24u);
    const std::vector<int> boxes(recorder.counts.begin(), recorder.counts.begin() + 24);
    std::vector<int> expected(23, 128 * 24);
    expected.push_back(56 * 24);
    EXPECT_EQ(boxes, expected);
    // Then the streamers in front of the camera, 1024 quads at most per batch.
    int streamers = 0;
    for (size_t i = 24; i < recorder.counts.size(); ++i) {
        EXPECT_LE(recorder.counts[i], 4 * 1024);
        streamers += recorder.counts[i] / 4;
    }
    EXPECT_GT(streamers, 500);
    EXPECT_LE(streamers, kSwarmCount);
}

// The picture before the outline is on a white ground; the outline of it keeps the boxes'
// edges and turns the even ground dark. At t = 0 (no camera direction, a box at the
// centre) everything stays finite.
TEST_F(Swarm, WhiteGroundOutlinedAtHalfStrength)
{
    for (float t : {0.0f, 3.0f}) {
        draw(t);
        int width = 0, height = 0;
        const std::vector<uint8_t> before = textureArea(sceneTarget, &width, &height);
        ASSERT_EQ(width, 1280);
        // The corners of the ground are white (the boxes point away from there).
        for (int corner : {0, width - 1, (height - 1) * width, height * width - 1})
            EXPECT_GT(before[4 * corner], 230) << "t = " << t << " corner " << corner;
        int white = 0;
        for (size_t i = 0; i < before.size(); i += 4)
            white += before[i] > 230;
        EXPECT_GT(white, width * height / 4) << "t = " << t;

        const std::vector<uint8_t> after = readFrame();
        int lines = 0, dark = 0;
        for (size_t i = 0; i < after.size(); i += 4) {
            lines += after[i] > 100;
            dark += after[i] < 40;
        }
        EXPECT_GT(lines, 5000) << "t = " << t;
        EXPECT_GT(dark, width * height / 3) << "t = " << t;
    }
    expectNoGLError();
}

// The eyelid over the outline: from t = 5, with its sides off screen at first, over the
// corners once it has narrowed, blinking at whole blocks and shut from t = 9.
TEST_F(Swarm, EyelidCoversTheOutlineFromT5AndShutsAt9)
{
    auto litInCorner = [](float t) {
        draw(t);
        const std::vector<uint8_t> frame = readFrame();
        int lit = 0;
        for (int y = 620; y < 720; ++y)
            for (int x = 0; x < 160; ++x)
                lit += frame[4 * (y * 1280 + x)] > 30;
        return lit;
    };
    auto litAnywhere = [](float t) {
        draw(t);
        const std::vector<uint8_t> frame = readFrame();
        int lit = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            lit += frame[i] > 8 || frame[i + 1] > 8 || frame[i + 2] > 8;
        return lit;
    };
    EXPECT_GT(litInCorner(4.99f), 50); // no mask yet
    EXPECT_EQ(litAnywhere(5.0f), 0);   // a blink at the whole block
    EXPECT_GT(litInCorner(5.05f), 50); // width near 2: the lids' sides lie off screen
    EXPECT_EQ(litInCorner(5.6f), 0);   // narrowed: the upper lid covers the corner
    EXPECT_GT(litAnywhere(7.5f), 5000);
    EXPECT_EQ(litAnywhere(9.0f), 0);
    EXPECT_EQ(litAnywhere(9.6f), 0);
    saveFrame("swarm-closed-9.60");
}

// The demo's last blocks: the end picture over the closing eye, then the shut eye alone
// (only the Director's teal lift is left), and the end at 38.
TEST_F(Swarm, DemoEndsWithTheEyeShut)
{
    const float bands[4] = {0, 0, 0, 0};
    for (float t : {33.5f, 35.5f, 36.0f, 37.2f}) {
        drawDemoFrame(t, bands);
        char name[32];
        std::snprintf(name, sizeof name, "demo-%.2f", t);
        saveFrame(name);
    }
    // t = 37.2: scene four at 9.2, shut; the end picture has faded out at 37.
    const std::vector<uint8_t> shut = readFrame();
    int red = 0;
    for (size_t i = 0; i < shut.size(); i += 4)
        red = std::max<int>(red, shut[i]);
    EXPECT_LE(red, 8);
    const int before = quitCounter;
    drawDemoFrame(38.0f, bands);
    EXPECT_EQ(quitCounter, before + 1);
    quitCounter = before;
}

TEST_F(Swarm, SameTimeSamePicture)
{
    draw(6.5f);
    const std::vector<uint8_t> first = readFrame();
    draw(2.0f);
    draw(6.5f);
    EXPECT_EQ(first, readFrame());
}

} // namespace
