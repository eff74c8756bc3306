// Scene five on the headless GL: the shell's numbers, the orbit's distances, and frames
// checked the way a viewer sees them (the ball's size, when sparkles appear, the outline,
// the colour picture from t = 8, drawing over another scene).
#include "tests/demo/demo_fixture.h"
#include "tests/demo/sphere_tree_support.h"

#include "demo/director.h"
#include "demo/orbit.h"
#include "demo/scenes.h"
#include "demo/sphere_shell.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

class SphereTest : public DemoTest
{
  protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        setBands(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Scene five as the Director calls it at demo time 8 + t.
    static void draw(float t, int flags = 0) { drawScene(kParticleSphere, t, t + 8.0f, nullptr, flags, sceneOutput()); }
    static Frame frame() { return Frame{screenWidth, screenHeight, readFrame()}; }

    std::vector<float> positions = std::vector<float>(3 * kShellSparkles);
    std::vector<float> sizes = std::vector<float>(kShellSparkles);
};

float radiusOf(const float* p)
{
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

} // namespace

TEST(SphereShell, SparkleCounts)
{
    const struct {
        float t;
        int count;
    } cases[] = {{0.0f, 0}, {0.99f, 0}, {1.0f, 0}, {2.0f, 2048}, {3.0f, 8192}, {7.99f, 8192}};
    for (const auto& c : cases)
        EXPECT_EQ(shellSparkleCount(c.t), c.count) << "t = " << c.t;
}

TEST_F(SphereTest, ShellRepeatsAndTakesNineDrawsPerSparkle)
{
    buildSparkleShell(2.5f, 0.7f, positions.data(), sizes.data());
    const uint32_t after = randomState;
    std::vector<float> again(positions.size());
    buildSparkleShell(2.5f, 0.7f, again.data(), sizes.data());
    EXPECT_EQ(std::memcmp(again.data(), positions.data(), positions.size() * sizeof(float)), 0);

    randomState = 0x00BD715A;
    for (int i = 0; i < 9 * kShellSparkles; ++i)
        randomInt();
    EXPECT_EQ(after, randomState);
}

// Before the throw-out every sparkle sits at 1 + size, pushed out only by its sector's
// outward swing; an inward swing puts it at the music term 32 e^2 instead.
TEST_F(SphereTest, InwardSwingsRestOnTheMusicTerm)
{
    const float t = 3.3f;
    std::vector<float> quiet(positions.size()), loud(positions.size());
    buildSparkleShell(t, 0.25f, quiet.data(), sizes.data()); // e = 0: H = 0
    buildSparkleShell(t, 1.25f, loud.data(), sizes.data());  // e = 0.03: H = 0.0288
    int onBase = 0;
    for (int i = 0; i < kShellSparkles; ++i) {
        ASSERT_GE(sizes[i], 0.01f);
        ASSERT_LE(sizes[i], 0.0601f);
        const float base = 1.0f + sizes[i];
        const float q = radiusOf(&quiet[3 * i]);
        const float l = radiusOf(&loud[3 * i]);
        ASSERT_GE(q, base - 1e-5f) << i;
        ASSERT_LE(q, base + 1.0001f) << i;
        if (std::fabs(q - base) < 1e-5f) {
            ++onBase;
            EXPECT_NEAR(l, base + 0.0288f, 1e-5f) << i;
        } else {
            EXPECT_NEAR(l, q, 1e-5f) << i; // outward swings ignore the music
        }
    }
    // Each sector spends about half its cycle swinging inwards.
    EXPECT_GT(onBase, kShellSparkles / 4);
    EXPECT_LT(onBase, 3 * kShellSparkles / 4);
}

TEST_F(SphereTest, SparklesAreThrownOutOneAfterAnother)
{
    // Sparkle i leaves during the block from 5 + 0.0003 i: 0 goes first, 8191 last (7.457).
    const struct {
        float t;
        int index;
        float minRadius, maxRadius;
    } cases[] = {
        {4.99f, 0, 1.0f, 2.07f},   {6.0f, 0, 7.0f, 8.07f},     {6.0f, 8191, 1.0f, 2.07f},
        {7.4f, 8191, 1.0f, 2.07f}, {7.99f, 8191, 3.0f, 5.07f}, {7.99f, 4000, 7.0f, 8.07f},
    };
    for (const auto& c : cases) {
        buildSparkleShell(c.t, 0.0f, positions.data(), sizes.data());
        const float r = radiusOf(&positions[3 * c.index]);
        EXPECT_GE(r, c.minRadius) << "t = " << c.t << ", sparkle " << c.index;
        EXPECT_LE(r, c.maxRadius) << "t = " << c.t << ", sparkle " << c.index;
    }
}

TEST_F(SphereTest, CameraDistanceAndHandOverToSceneThree)
{
    const struct {
        float t;
        double distance;
    } cases[] = {
        {0.0f, 18.5},     {0.5f, 11.745921}, {1.0f, 6.928240}, {2.0f, 2.942099},
        {5.0f, 2.045446}, {7.5f, 1.995050},  {8.0f, 0.965565}, {9.5f, 0.330847},
    };
    for (const auto& c : cases) {
        draw(c.t);
        EXPECT_NEAR(length3(eyeFromModelView()), c.distance, 2e-4 * c.distance) << "t = " << c.t;
        EXPECT_NEAR(orbitDistance(c.t), c.distance, 1e-5 * c.distance) << "t = " << c.t;
    }
    expectNoGLError();
}

// The ball's outline is a circle round the centre whose radius follows the growth and the
// dive; no sparkle shows before t = 1.
TEST_F(SphereTest, BallGrowsAndNoSparkleBeforeOne)
{
    for (float t : {0.5f, 0.75f, 1.0f}) {
        BatchCounter counter;
        draw(t);
        EXPECT_EQ(counter.total, 0) << "t = " << t;
        const Frame f = frame();
        saveFrame("sphere_ball_" + std::to_string(t));
        EXPECT_TRUE(f.grey());

        const double F = std::min(t, 1.0f);
        const double R = orbitDistance(t);
        const double expected = std::tan(std::asin(F / R)) / std::tan(30.0 * M_PI / 180.0) * (screenHeight / 2);
        const int cx = screenWidth / 2, cy = screenHeight / 2;
        int reach = 0, outside = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                if (f.level(x, y) > 40) {
                    const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                    if (std::fabs(r - expected) > 3.0)
                        ++outside;
                    if (y == cy)
                        reach = std::max(reach, std::abs(x - cx));
                }
        EXPECT_NEAR(reach, expected, 2.0) << "t = " << t;
        EXPECT_EQ(outside, 0) << "t = " << t;
    }
}

TEST_F(SphereTest, SparklesHandedToTheDrawer)
{
    // The camera is outside the shell at these times, so every sparkle is in front of it.
    const struct {
        float t;
        int count;
    } cases[] = {{1.0f, 0}, {2.0f, 2048}, {3.0f, 8192}, {3.5f, 8192}, {8.0f, 0}, {9.0f, 0}};
    for (const auto& c : cases) {
        BatchCounter counter;
        draw(c.t);
        EXPECT_EQ(counter.total, c.count) << "t = " << c.t;
    }
}

// Until t = 8 the frame is the grey outline (sparkles visible as rings); from t = 8 the
// iris ball shows in colour, with no globe, sparkles or outline.
TEST_F(SphereTest, OutlineUntilEightThenTheIrisInColour)
{
    setBands(1.0f, 1.0f, 0.5f, 0.0f);
    for (float t : {2.0f, 4.0f, 5.5f, 7.5f, 7.99f}) {
        draw(t);
        saveFrame("sphere_outline_" + std::to_string(t));
        const Frame f = frame();
        EXPECT_TRUE(f.grey()) << "t = " << t;
        EXPECT_GT(f.brightest(), 200) << "t = " << t;
    }
    for (float t : {8.0f, 9.0f, 9.99f}) {
        draw(t);
        saveFrame("sphere_iris_" + std::to_string(t));
        const Frame f = frame();
        EXPECT_FALSE(f.grey()) << "t = " << t;
        // Inside the glowing ball the whole view is covered by the picture.
        int dark = 0;
        for (int y = 0; y < screenHeight; y += 8)
            for (int x = 0; x < screenWidth; x += 8)
                dark += f.level(x, y) == 0;
        EXPECT_LT(dark, 160 * 90 / 100) << "t = " << t;
    }
    expectNoGLError();
}

// Over scene one (flag 1) only the depth buffer is cleared: even with depth writes left off
// and depth 0 everywhere the ball is drawn, and at t = 0 the outline mixes in 15 % of the
// picture's grey level. Flag 0x40 leaves only the outline of what was there.
TEST_F(SphereTest, DrawingOverAnotherScene)
{
    const struct {
        float t;
        int flags;
        int centre, corner; // expected levels at the centre and near a corner
        bool ballOutline;
    } cases[] = {
        {0.0f, 1, 23, 23, false},    // 0.15 of the uniform grey 0.6, no edges; the ball has size 0
        {0.0f, 0, 0, 0, false},      // cleared: black, nothing to outline
        {0.5f, 1, 2, 11, true},      // 0.075 of the ball's grey 0.125 and of the picture, rim outlined
        {0.5f, 0x41, 11, 11, false}, // no ball: 0.075 of the picture everywhere
        {4.0f, 0x40, 0, 0, false},   // nothing drawn, nothing to outline
    };
    for (const auto& c : cases) {
        paintFrame(0.6f, 0.6f, 0.6f, 0.0f);
        BatchCounter counter;
        draw(c.t, c.flags);
        EXPECT_EQ(counter.batches, 0);
        const Frame f = frame();
        saveFrame("sphere_over_" + std::to_string(c.t) + "_" + std::to_string(c.flags));
        EXPECT_NEAR(f.level(screenWidth / 2, screenHeight / 2), c.centre, 1) << "t = " << c.t << ", flags " << c.flags;
        EXPECT_NEAR(f.level(100, 100), c.corner, 1) << "t = " << c.t << ", flags " << c.flags;
        EXPECT_EQ(f.brightest() > 100, c.ballOutline) << "t = " << c.t << ", flags " << c.flags;
    }
    expectNoGLError();
}

// Flag 2 keeps the caller's camera; flag 0x10 leaves a copy of the picture in the target.
TEST_F(SphereTest, KeepCameraAndCopyToTarget)
{
    resetFrameState(&clearOnly);
    currentTarget = sceneOutput();
    Camera caller = defaultCamera(5.0f);
    applyCamera(caller);
    const auto modelView = currentMatrix(GL_MODELVIEW_MATRIX);
    const auto projection = currentMatrix(GL_PROJECTION_MATRIX);
    draw(8.5f, 0x12);
    EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), modelView);
    EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection);

    const Frame f = frame();
    Texture* target = sceneOutput();
    std::vector<uint8_t> texels(size_t(nextPowerOfTwo(target->width)) * nextPowerOfTwo(target->height) * 4);
    glBindTexture(GL_TEXTURE_2D, target->name);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    texels.resize(size_t(w) * 4 * 4096);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (auto [x, y] : {std::pair{640, 360}, std::pair{100, 600}, std::pair{1200, 50}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(texels[4 * (size_t(y) * w + x) + c], f.at(x, y)[c]) << x << "," << y;
    expectNoGLError();
}
