// Particle selection, ordering, batching and corner layout on a real context, and the
// radix sort against std::stable_sort. The batches' index lists are observed through
// particleBatchObserver; the corners through GL feedback mode.
#include "engine/graphics/geometry/particles.h"

#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/base/scratch.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/geometry/feedback.h"
#include "tests/gl_fixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

std::vector<std::vector<int32_t>> batches;

void recordBatch(const int32_t* order, int32_t n)
{
    batches.emplace_back(order, order + n);
}

class ParticleTest : public GLTest
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(256, 256, 1.0f); }

    void SetUp() override
    {
        GLTest::SetUp();
        // A 1 x 1 white texture without mip levels, so the quads show their vertex colour.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        texture.scaleS = texture.scaleT = texture.scaleR = 1.0f;
        texture.width = texture.height = 1;
        texture.mode = TF_NO_MIPMAP;
        // Looking down -z from the origin through an orthographic -1..1 box.
        glViewport(0, 0, 256, 256);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        camera = defaultCamera(1.0f);
        camera.eye[2] = 0.0f;
        camera.centre[2] = -1.0f;
        batches.clear();
        particleBatchObserver = recordBatch;
        mark = tempmalloc(0);
    }

    void TearDown() override
    {
        EXPECT_EQ(tempmalloc(0), mark) << "the scratch top is back at its mark";
        GLTest::TearDown();
    }

    // Draws and returns the concatenated order handed to the batch drawer.
    std::vector<int32_t> order(const std::vector<float>& positions, int32_t flags, const float* normals = nullptr)
    {
        batches.clear();
        drawParticles(&texture, positions.data(), normals, nullptr, nullptr, nullptr,
                      static_cast<int32_t>(positions.size() / 3), camera, 0.1f, 1.0f, flags, RF_NO_DEPTH_TEST);
        std::vector<int32_t> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }

    Texture texture{};
    Camera camera{};
    void* mark = nullptr;
};

// Generator steps from `from` to the current state, or -1 beyond 5000.
int drawsSince(uint32_t from)
{
    for (int n = 0; n <= 5000; ++n, from = from * 69069u + 1u)
        if (from == randomState)
            return n;
    return -1;
}

// Draws two single-particle batches, after making the spin tables itself when asked, and
// reports how many generator steps making them and each batch took.
void reportSpinTableDraws(const Texture* texture, const Camera& camera, bool madeFirst)
{
    const float position[3] = {0, 0, -1};
    randomState = 4711;
    if (madeFirst)
        makeSpinTables();
    const int made = drawsSince(4711);
    int draws[2] = {};
    for (int& d : draws) {
        const uint32_t from = randomState;
        drawParticles(texture, position, nullptr, nullptr, nullptr, nullptr, 1, camera, 0.1f, 1.0f, PF_RANDOM_SPIN, 0);
        d = drawsSince(from);
    }
    std::fprintf(stderr, "batches %zu, draws %d, %d then %d\n", batches.size(), made, draws[0], draws[1]);
    std::fflush(stderr);
    std::_Exit(0);
}

// The spin tables are made once per process, so each case runs in a fresh one: by the first
// batch, or by the program before any batch (which then takes no draws).
TEST_F(ParticleTest, SpinTablesTake1024DrawsFromTheSharedGeneratorOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(reportSpinTableDraws(&texture, camera, false), ::testing::ExitedWithCode(0),
                "batches 2, draws 0, 1024 then 0");
    EXPECT_EXIT(reportSpinTableDraws(&texture, camera, true), ::testing::ExitedWithCode(0),
                "batches 2, draws 1024, 0 then 0");
}

TEST_F(ParticleTest, OrderWithAndWithoutSorting)
{
    // Keys 0.5, 2.0, 1.0 (depth along -z, the centre at depth 1).
    const std::vector<float> depths = {0, 0, -0.5f, 0, 0, -2, 0, 0, -1};
    // Three particles with equal keys.
    const std::vector<float> level = {-0.5f, 0, -1, 0, 0, -1, 0.5f, 0, -1};
    struct Case {
        const std::vector<float>* positions;
        int32_t flags;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {&depths, 0, {2, 1, 0}},                  // unsorted: reverse index order
        {&depths, PF_SORT, {1, 2, 0}},            // farthest first
        {&depths, PF_SORT_NEAR_FIRST, {0, 2, 1}}, // nearest first
        {&level, PF_SORT, {2, 1, 0}},             // stable sort, walked backwards
        {&level, PF_SORT_NEAR_FIRST, {2, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(*c.positions, c.flags), c.expected) << "flags " << c.flags;
}

TEST_F(ParticleTest, ParticlesOnTheEyePlaneOrBehindAreDroppedUnlessKept)
{
    // 0 at the eye, 1 on the eye plane, 2 behind the camera, 3 in front.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1};
    struct Case {
        int32_t flags;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, {3}},
        {PF_SORT, {3}},
        {PF_KEEP_ALL, {3, 2, 1, 0}},
        {PF_SORT | PF_KEEP_ALL, {3, 1, 0, 2}}, // keys 0, 0, 1, -1 sorted, read from the end
        {PF_SORT_NEAR_FIRST, {2, 1, 0, 3}},    // negated keys: the one behind is "farthest"
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(positions, c.flags), c.expected) << "flags " << c.flags;
}

TEST_F(ParticleTest, FacingKeepsNormalsTowardsTheCameraInFrontOnly)
{
    // All in front at depth 1 except 3, which is behind and faces the camera.
    const std::vector<float> positions = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 1};
    const float normals[12] = {
        0,          0, 1,      // towards the eye: kept
        0,          0, -1,     // away: dropped
        0.9682458f, 0, -0.25f, // d . n = 0.25 exactly: kept
        0,          0, -1,     // behind the camera: dropped even with PF_KEEP_ALL
    };
    EXPECT_EQ(order(positions, PF_FACING, normals), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(order(positions, PF_FACING | PF_KEEP_ALL, normals), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(order(positions, PF_FACING | PF_SORT, normals), (std::vector<int32_t>{2, 0}));
}

TEST_F(ParticleTest, LargeSetsAreDrawnInBatchesOf1024)
{
    std::vector<float> positions;
    for (int i = 0; i < 2500; ++i)
        positions.insert(positions.end(), {(i % 50) * 0.04f - 1, (i / 50) * 0.04f - 1, -1.0f - i * 0.001f});
    vertexCount = polygonCount = 0;
    const auto all = order(positions, 0);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 1024u);
    EXPECT_EQ(batches[1].size(), 1024u);
    EXPECT_EQ(batches[2].size(), 452u);
    ASSERT_EQ(all.size(), 2500u);
    for (int k = 0; k < 2500; ++k)
        ASSERT_EQ(all[k], 2499 - k);
    EXPECT_EQ(vertexCount, 10000);
    EXPECT_EQ(polygonCount, 5000);
    EXPECT_EQ(order({}, PF_SORT), std::vector<int32_t>{});
    EXPECT_TRUE(batches.empty()) << "no batch for no particles";
    expectNoGLError();
}

TEST_F(ParticleTest, DrawOrderDecidesWhichQuadLandsOnTop)
{
    // Particle 0 is far and green, particle 1 near and red, at the same place on screen.
    const float positions[6] = {0, 0, -3, 0, 0, -1};
    const float colours[8] = {0, 1, 0, 1, 1, 0, 0, 1};
    struct Case {
        int32_t flags;
        uint32_t top;
    };
    const Case cases[] = {
        {0, 0x00FF00FFu},                  // drawn 1, 0: the far one last
        {PF_SORT, 0xFF0000FFu},            // far first, near on top
        {PF_SORT_NEAR_FIRST, 0x00FF00FFu}, // near first, far on top
    };
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawParticles(&texture, positions, nullptr, nullptr, nullptr, colours, 2, camera, 0.2f, 1.0f, c.flags,
                      RF_NO_DEPTH_TEST);
        EXPECT_EQ(pixel(128, 128), c.top) << "flags " << c.flags;
        EXPECT_EQ(pixel(128, 160), 0u) << "the quads are 0.28 wide, not more";
    }
}

TEST_F(ParticleTest, CornersSizesColoursAndSpin)
{
    const float position[3] = {0.1f, -0.2f, -1};
    struct Case {
        const char* name;
        float rotation;
        float size;
        int32_t flags;
        double angle; // of the first corner, from the centre, counter-clockwise from +x
    };
    const double pi = PI_APPROX;
    const double q511 = 511 / 1024.0 * 2 * pi - pi / 4;
    const Case cases[] = {
        {"upright", 0.0f, 1.0f, 0, 0.75 * pi}, // upper-left corner first
        {"spin ignored without the flag", 0.5f, 1.0f, 0, 0.75 * pi},
        {"size multiplier", 0.0f, 2.0f, 0, 0.75 * pi},
        // q = 511: sin and cos of the table angle give the corner at (sin a, cos a).
        {"half a turn, almost", 0.5f, 1.0f, PF_RANDOM_SPIN, std::atan2(std::cos(q511), std::sin(q511))},
    };
    for (const Case& c : cases) {
        const auto polygons = captureFeedback([&] {
            drawParticles(&texture, position, nullptr, &c.rotation, &c.size, nullptr, 1, camera, 0.25f, 0.75f, c.flags,
                          RF_NO_DEPTH_TEST);
        });
        ASSERT_FALSE(polygons.empty()) << c.name;
        // Corner k carries texture coordinate (0,0), (1,0), (1,1), (0,1) and lies a quarter
        // turn clockwise from corner k - 1, at distance size * 0.25 from the centre.
        const float texS[4] = {0, 1, 1, 0}, texT[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const double a = c.angle - k * pi / 2;
            const double e = 0.25 * c.size;
            const double x = (position[0] + e * std::cos(a) + 1) * 128, y = (position[1] + e * std::sin(a) + 1) * 128;
            bool found = false;
            for (const FeedbackPolygon& polygon : polygons)
                for (const FeedbackVertex& v : polygon)
                    if (v.s == texS[k] && v.t == texT[k]) {
                        found = true;
                        EXPECT_NEAR(v.x, x, 0.01) << c.name << " corner " << k;
                        EXPECT_NEAR(v.y, y, 0.01) << c.name << " corner " << k;
                        EXPECT_NEAR(v.r, 0.75f, 1.0 / 255);
                        EXPECT_NEAR(v.a, 0.75f, 1.0 / 255) << "without colours the alpha is colourScale";
                    }
            EXPECT_TRUE(found) << c.name << " corner " << k;
        }
    }
    // Rotation 0.5 puts the first corner almost opposite the upright position.
    EXPECT_NEAR(std::fmod(std::atan2(std::cos(q511), std::sin(q511)) - 0.75 * pi + 4 * pi, 2 * pi), pi, 0.01);
}

TEST_F(ParticleTest, BatchDrawerReleasesItsScratchAndCounts)
{
    const float positions[6] = {0, 0, -1, 0.5f, 0, -1};
    const int32_t indices[2] = {1, 0};
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    vertexCount = polygonCount = 0;
    drawParticleBatch(positions, nullptr, nullptr, nullptr, indices, 2, right, up, 0.1f, 1.0f, 0);
    EXPECT_EQ(tempmalloc(0), mark);
    EXPECT_EQ(vertexCount, 8);
    EXPECT_EQ(polygonCount, 4);
    // Unit 0 is active and client-active again, no array left on.
    GLint active = 0, clientActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &clientActive);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    EXPECT_EQ(clientActive, GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    expectNoGLError();
}

// More particles than the records hold: reported, then only the records' worth is used,
// so nothing is written past them (the sanitizer build would catch it).
TEST_F(ParticleTest, TooManyParticlesReportDumbassAndStayInsideTheRecords)
{
    setenv("FUCK_PLIX", "1", 1);
    const int32_t count = kMaxParticles + 5;
    std::vector<float> positions(size_t(count) * 3, 0.0f);
    for (int32_t i = 0; i < count; ++i)
        positions[3 * i + 2] = 1.0f; // all behind the camera: nothing to draw
    lastMessage.text[0] = 0;
    drawParticles(&texture, positions.data(), nullptr, nullptr, nullptr, nullptr, count, camera, 0.1f, 1.0f, PF_SORT,
                  0);
    EXPECT_STREQ(lastMessage.text, "dumbass");
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(sortRecords[kMaxParticles - 1].key, -1.0f);
    lastMessage.text[0] = 0;
    plixRadixsort(count);
    EXPECT_STREQ(lastMessage.text, "dumbass");
}

std::vector<SortRecord> radixSorted(const std::vector<float>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
        sortRecords[i] = {keys[i], static_cast<uint32_t>(i)};
    plixRadixsort(static_cast<int32_t>(keys.size()));
    return std::vector<SortRecord>(sortRecords, sortRecords + keys.size());
}

TEST(Radixsort, MatchesStableSort)
{
    std::vector<float> scattered, duplicates;
    uint32_t state = 99;
    auto next = [&] { return (state = state * 69069u + 1u) >> 8; };
    for (int i = 0; i < 100000; ++i) {
        scattered.push_back((static_cast<float>(next()) / (1 << 24) - 0.5f) * 2000.0f);
        duplicates.push_back(static_cast<float>(static_cast<int>(next() % 7) - 3) * 0.5f);
    }
    const std::vector<float> cases[] = {
        {3, -1, 2, -2, 0, 1},
        {-1, -2},
        {1, 1, 1, -1, -1, 2, 2},
        {1e30f, -1e30f, 1e-30f, -1e-30f, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, FLT_MIN, -FLT_MIN, 1e-45f},
        {5},
        scattered,
        duplicates,
    };
    for (const auto& keys : cases) {
        std::vector<SortRecord> expected;
        for (size_t i = 0; i < keys.size(); ++i)
            expected.push_back({keys[i], static_cast<uint32_t>(i)});
        std::stable_sort(expected.begin(), expected.end(),
                         [](const SortRecord& a, const SortRecord& b) { return a.key < b.key; });
        const auto sorted = radixSorted(keys);
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(sorted[i].key, expected[i].key) << "position " << i << " of " << keys.size();
            ASSERT_EQ(sorted[i].payload, expected[i].payload) << "position " << i << " of " << keys.size();
        }
    }
}

TEST(Radixsort, NegativeKeysComeFirstMostNegativeFirst)
{
    const auto sorted = radixSorted({-1.0f, 2.0f, -2.0f, 0.5f});
    const uint32_t payloads[4] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sorted[i].payload, payloads[i]);
}

TEST(Radixsort, MoreThanTheRecordsHoldIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the driver's threads from earlier tests
    EXPECT_EXIT(plixRadixsort(kMaxParticles + 1), ::testing::ExitedWithCode(1), "VOXA: Ombravel: error: dumbass");
}

} // namespace
