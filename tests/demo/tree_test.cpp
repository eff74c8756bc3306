// Scene three on the headless GL: the generator's tables and maps (against the GL matrix
// stack), the stem and the burst, the fading count, the orbit continuing scene five's and
// its moment at the centre, and frames checked as a viewer sees them.
#include "tests/demo/demo_fixture.h"
#include "tests/demo/sphere_tree_support.h"

#include "demo/director.h"
#include "demo/orbit.h"
#include "demo/scenes.h"
#include "demo/tree_points.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"

#include <GL/glu.h>

#include <cmath>
#include <vector>

namespace
{

class TreeTest : public DemoTest
{
  protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        setBands(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Scene three as the Director calls it at demo time 16 + t.
    static void draw(float t, int flags = 0) { drawScene(kSparkleTree, t, t + 16.0f, nullptr, flags, sceneOutput()); }
    static Frame frame() { return Frame{screenWidth, screenHeight, readFrame()}; }
    void generate(float t) { generateTreePoints(6.0f * t, positions.data(), sizes.data()); }

    std::vector<float> positions = std::vector<float>(3 * kTreeSparkles);
    std::vector<float> sizes = std::vector<float>(kTreeSparkles);
};

// The strand's four maps made on the GL modelview stack, factor by factor.
void glStrandMaps(float h, const float* P, double maps[4][16])
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    float m[16];
    glLoadIdentity();
    glRotatef(5.0f * h + 45.0f, P[0], P[1], P[2]);
    glScalef(0.9f, 0.9f, 0.9f);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    std::copy(m, m + 16, maps[0]);
    for (int j = 1; j < 4; ++j) {
        glLoadIdentity();
        glRotatef(180.0f * h * (0.5f + P[3 + j]), P[10 + j], P[14 + j], P[18 + j]);
        glTranslatef(2.0f * P[22 + j], 2.0f * P[26 + j], 2.0f * P[30 + j]);
        glScalef(-0.5f, 0.5f, -0.5f);
        glRotatef(90.0f * h * (0.5f + P[34 + j]), P[36 + j], P[40 + j], P[44 + j]);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        std::copy(m, m + 16, maps[j]);
    }
    glPopMatrix();
}

void apply(const double* m, double p[3])
{
    const double q[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                         m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                         m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
    p[0] = q[0], p[1] = q[1], p[2] = q[2];
}

} // namespace

TEST_F(TreeTest, TablesComeFromTheFixedSeedOnce)
{
    generate(0.0f);
    randomState = 0x017BDFFC;
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(treeParameters()[k], randomFloat() - 0.5f) << "parameter " << k;
    for (int k = 0; k < 32768; ++k)
        ASSERT_EQ(treeChoices()[k], randomInt() & 0xFF) << "choice " << k;
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(treeSelector()[k], k % 4);
    // Later frames draw nothing: the generator leaves the generator at its seed.
    randomState = 12345;
    generate(1.0f);
    EXPECT_EQ(randomState, 0x017BDFFCu);
    EXPECT_EQ(treeParameters()[7], [] {
        randomState = 0x017BDFFC;
        float p = 0;
        for (int k = 0; k < 8; ++k)
            p = randomFloat() - 0.5f;
        return p;
    }());
}

TEST_F(TreeTest, MapsMatchTheGLMatrixStack)
{
    generate(0.0f);
    for (float h : {0.0f, 0.5f, 3.7f, 12.005f, 31.275f}) {
        TreeMatrix ours[4];
        buildStrandMaps(h, ours);
        double gl[4][16];
        glStrandMaps(h, treeParameters(), gl);
        for (int j = 0; j < 4; ++j)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(ours[j].m[e], gl[j][e], 2e-5) << "h = " << h << ", map " << j << ", element " << e;
    }
    expectNoGLError();
}

TEST_F(TreeTest, SizeValuesPerStrand)
{
    generate(1.0f);
    const struct {
        int strand;
        float size;
    } cases[] = {{0, 0.1f}, {64, 0.35f}, {128, 0.6f}, {192, 0.35f}, {255, 0.10390625f}};
    for (const auto& c : cases)
        for (int l = 0; l < kTreeSteps; ++l)
            ASSERT_FLOAT_EQ(sizes[kTreeSteps * c.strand + l], c.size) << "strand " << c.strand << ", step " << l;
}

// Each sparkle waits at the stem's foot, climbs straight up to the origin and then moves
// out to its place: step l starts climbing at t = l / 168 and is out at (l / 64 + 2) / 2.625.
TEST_F(TreeTest, TheStemAndTheBurst)
{
    generate(0.0f);
    for (int i = 0; i < kTreeSparkles; ++i) {
        ASSERT_EQ(positions[3 * i], 0.0f);
        ASSERT_EQ(positions[3 * i + 1], -1.0f);
        ASSERT_EQ(positions[3 * i + 2], 0.0f);
    }

    const struct {
        float t;
        int step;
        float y; // on the stem: x = z = 0
    } climbing[] = {{0.2f, 0, -0.475f}, {0.2f, 20, -0.7875f}, {0.75f, 127, -1.0f}, {0.2f, 34, -1.0f}};
    for (const auto& c : climbing) {
        generate(c.t);
        for (int strand : {0, 100, 255}) {
            const float* p = &positions[3 * (kTreeSteps * strand + c.step)];
            EXPECT_EQ(p[0], 0.0f) << "t = " << c.t << ", step " << c.step;
            EXPECT_NEAR(p[1], c.y, 1e-6f) << "t = " << c.t << ", step " << c.step;
            EXPECT_EQ(p[2], 0.0f) << "t = " << c.t << ", step " << c.step;
        }
    }

    // Fully out, a sparkle is a quarter of the strand's point after 100 warm-up steps and
    // as many output steps again, every map chosen by the choice byte mod 4.
    const float t = 1.6f;
    generate(t);
    for (int strand : {0, 77, 255}) {
        const float h = static_cast<float>(0.005 * strand + 6.0f * t);
        double maps[4][16];
        glStrandMaps(h, treeParameters(), maps);
        double p[3] = {0.0, 0.25, 0.0};
        for (int k = 0; k < 100; ++k)
            apply(maps[treeChoices()[k] % 4], p);
        for (int l = 0; l < kTreeSteps; ++l) {
            apply(maps[treeChoices()[l] % 4], p);
            const float* q = &positions[3 * (kTreeSteps * strand + l)];
            for (int a = 0; a < 3; ++a)
                ASSERT_NEAR(q[a], 0.25 * p[a], 2e-5) << "strand " << strand << ", step " << l << ", axis " << a;
        }
    }
}

TEST_F(TreeTest, CountsAndCameraDistances)
{
    const struct {
        float t;
        int count;
        double distance;
    } cases[] = {
        {0.0f, 32768, 0.965565}, {1.0f, 32768, 0.584142}, {3.5f, 32768, 0.162983},
        {4.0f, 16384, 0.575727}, {4.25f, 8192, 0.937698}, {4.5f, 0, 1.392379},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(treeSparkleCount(c.t), c.count) << "t = " << c.t;
        BatchCounter counter;
        draw(c.t);
        EXPECT_NEAR(length3(eyeFromModelView()), c.distance, 5e-4 * c.distance) << "t = " << c.t;
        if (c.count == 0) {
            EXPECT_EQ(counter.batches, 0) << "t = " << c.t;
        }
    }
    // At t = 0 every sparkle is at the stem's foot, in front of the camera.
    BatchCounter counter;
    draw(0.0f);
    EXPECT_EQ(counter.total, 32768);
    expectNoGLError();
}

// Scene five at 8 + s and scene three at s leave the same matrices: no jump at the hand-over.
TEST_F(TreeTest, CameraContinuesSceneFive)
{
    for (float s : {0.0f, 0.7f, 1.3f, 1.99f}) {
        drawScene(kParticleSphere, 8.0f + s, 16.0f + s, nullptr, 0, sceneOutput());
        const auto modelView = currentMatrix(GL_MODELVIEW_MATRIX);
        const auto projection = currentMatrix(GL_PROJECTION_MATRIX);
        draw(s, 1);
        const auto treeModelView = currentMatrix(GL_MODELVIEW_MATRIX);
        const auto treeProjection = currentMatrix(GL_PROJECTION_MATRIX);
        for (int e = 0; e < 16; ++e) {
            EXPECT_NEAR(treeModelView[e], modelView[e], 1e-5f) << "s = " << s << ", element " << e;
            EXPECT_NEAR(treeProjection[e], projection[e], 1e-5f) << "s = " << s << ", element " << e;
        }
    }
}

// Near t = 2.692 the orbit distance touches 0: the eye comes to the centre and leaves on
// the same side. The frames stay finite and the view direction turns smoothly.
TEST_F(TreeTest, EyeAtTheCentreStaysFinite)
{
    const float touch = static_cast<float>((3.5 * M_PI) / 1.02841 - 8.0);
    std::array<double, 3> previous{};
    bool first = true;
    for (int k = -200; k <= 200; ++k) {
        const float t = touch + k * 1e-5f;
        const Camera camera = orbitCamera(t + 8.0f, 0.0f);
        const double r = std::sqrt(double(camera.eye[0]) * camera.eye[0] + double(camera.eye[1]) * camera.eye[1] +
                                   double(camera.eye[2]) * camera.eye[2]);
        ASSERT_TRUE(std::isfinite(r)) << "t = " << t;
        ASSERT_GE(r, 0.99 * kOrbitMinDistance) << "t = " << t;
        ASSERT_LT(r, 1e-4 * std::abs(k) + 2e-3) << "t = " << t; // it does come that close
        const std::array<double, 3> view = {-camera.eye[0] / r, -camera.eye[1] / r, -camera.eye[2] / r};
        if (!first) {
            ASSERT_GT(view[0] * previous[0] + view[1] * previous[1] + view[2] * previous[2], 0.9999) << "t = " << t;
        }
        previous = view;
        first = false;
    }
    for (float t : {touch - 1e-5f, touch, touch + 1e-5f, 2.692f}) {
        draw(t);
        for (GLenum m : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX})
            for (float e : currentMatrix(m))
                ASSERT_TRUE(std::isfinite(e)) << "t = " << t;
        const Frame f = frame();
        saveFrame("tree_centre_" + std::to_string(t));
        EXPECT_GT(f.brightest(), 50) << "t = " << t; // the sparkles around the eye still show
    }
    expectNoGLError();
}

// At t = 0 every sparkle is one spot where the stem starts; the camera's matrices show
// where (0, -1, 0) lands on the screen.
TEST_F(TreeTest, AllSparklesAtTheStemFootFirst)
{
    setBands(1.0f, 0.0f, 0.0f, 0.0f);
    draw(0.0f);
    const Frame f = frame();
    saveFrame("tree_foot");
    double model[16], projection[16], wx, wy, wz;
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    ASSERT_TRUE(gluProject(0.0, -1.0, 0.0, model, projection, viewport, &wx, &wy, &wz));
    int lit = 0, far = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (f.level(x, y) > 20) {
                ++lit;
                far += std::hypot(x + 0.5 - wx, y + 0.5 - wy) > 12.0;
            }
    EXPECT_GT(lit, 4);
    EXPECT_EQ(far, 0);
}

// Over a picture (flag 1) the outline replaces it until t = 3.85; after that the picture
// stays with the sparkles added; from t = 4.5 nothing is drawn at all.
TEST_F(TreeTest, OutlineEndsAtThreeEightyFiveAndNothingFromFourAndAHalf)
{
    const struct {
        float t;
        int corner[3];
    } cases[] = {{3.84f, {0, 0, 0}}, {3.85f, {204, 0, 0}}, {4.6f, {204, 0, 0}}};
    for (const auto& c : cases) {
        paintFrame(0.8f, 0.0f, 0.0f);
        draw(c.t, 1);
        saveFrame("tree_over_" + std::to_string(c.t));
        const Frame f = frame();
        const uint8_t* p = f.at(20, 20);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.corner[k], 1) << "t = " << c.t << ", channel " << k;
    }
    for (float t : {4.5f, 5.0f}) {
        BatchCounter counter;
        draw(t);
        EXPECT_EQ(counter.batches, 0);
        EXPECT_EQ(frame().brightest(), 0) << "t = " << t;
    }
}

// Black fog from 1 to 2 units: seen from 5 units away (flag 2, the caller's camera) the
// tree is gone; from 1 it shows. The sparkles' brightness follows the bass.
TEST_F(TreeTest, FogAndBass)
{
    const auto drawFrom = [](float distance, float t) {
        resetFrameState(&clearOnly);
        currentTarget = sceneOutput();
        applyCamera(defaultCamera(distance));
        drawScene(kSparkleTree, t, t + 16.0f, nullptr, SCENE_NO_CLEAR | SCENE_KEEP_CAMERA, sceneOutput());
    };
    const auto total = [](const Frame& f) {
        int64_t sum = 0;
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            sum += f.rgba[i];
        return sum;
    };
    drawFrom(5.0f, 3.9f);
    EXPECT_EQ(frame().brightest(), 0);
    drawFrom(1.0f, 3.9f);
    saveFrame("tree_fog_near");
    const int64_t quiet = total(frame());
    EXPECT_GT(quiet, 1000);
    // Colour scale 0.05 + 0.025 b0: small contributions round away in 8 bits, so the
    // picture brightens faster than the scale, but it must brighten.
    int64_t previous = quiet;
    for (float b0 : {2.0f, 6.0f}) {
        setBands(b0, 0.0f, 0.0f, 0.0f);
        drawFrom(1.0f, 3.9f);
        const int64_t loud = total(frame());
        EXPECT_GT(loud, previous * 3 / 2) << "b0 = " << b0;
        previous = loud;
    }
}
