// The Director's timeline and the numbers of its finishing passes.
#include "tests/demo/alloc_counter.h"
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/scenes.h"
#include "engine/app/music/music.h"
#include "engine/base/globals.h"
#include "engine/graphics/texture/texture.h"

#include "engine/base/gl.h"
#include "engine/base/mathx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct ExpectedCall {
    SceneEntry scene;
    float localTime;
    int edgePass; // scene one's second option; -1 where the scene gets no options
    int flags;
    bool intoFadeTarget;
};

std::string sceneName(SceneEntry scene)
{
    if (scene == irisScene)
        return "iris";
    if (scene == boxFieldScene)
        return "boxField";
    if (scene == sparkleTreeScene)
        return "sparkleTree";
    if (scene == boxSwarmScene)
        return "boxSwarm";
    if (scene == particleSphereScene)
        return "particleSphere";
    return "unknown";
}

} // namespace

TEST(DirectorTimeline, CallsTheScenesOfEachWindowInOrderWithLocalTimesAndFlags)
{
    Texture level0{};
    Texture* const target = &level0;
    const float justBefore1985 = std::nextafter(19.85f, 0.0f);
    struct Case {
        float t;
        std::vector<ExpectedCall> calls;
    };
    const Case cases[] = {
        {0.0f, {{irisScene, 0.0f, 1, 0, false}}},
        {7.99f, {{irisScene, 7.99f, 1, 0, false}}},
        {8.0f, {{irisScene, 8.0f, 0, 0, false}, {particleSphereScene, 0.0f, -1, 1, false}}},
        {9.5f, {{irisScene, 9.5f, 0, 0, false}, {particleSphereScene, 1.5f, -1, 1, false}}},
        {10.0f, {{particleSphereScene, 2.0f, -1, 0, false}}},
        {16.0f, {{particleSphereScene, 8.0f, -1, 0, false}, {sparkleTreeScene, 0.0f, -1, 1, false}}},
        {18.0f, {{sparkleTreeScene, 2.0f, -1, 0, false}}},
        {justBefore1985, {{sparkleTreeScene, justBefore1985 - 16.0f, -1, 0, false}}},
        // The box field starts at 19.75, so it enters a tenth of a block into its own time.
        {19.85f, {{sparkleTreeScene, 3.85f, -1, 0, false}, {boxFieldScene, 0.1f, -1, 1, false}}},
        {21.0f, {{boxFieldScene, 1.25f, -1, 0, false}}},
        {28.0f, {{boxFieldScene, 8.25f, -1, 16, true}, {boxSwarmScene, 0.0f, -1, 0, false}}},
        // Still rendered into fadeTarget after the cross-fade has ended, though not shown.
        {28.6f, {{boxFieldScene, 8.85f, -1, 16, true}, {boxSwarmScene, 0.6f, -1, 0, false}}},
        {28.75f, {{boxSwarmScene, 0.75f, -1, 0, false}}},
        {38.0f, {{boxSwarmScene, 10.0f, -1, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        SceneCallInfo calls[kMaxSceneCalls];
        const int count = scenesAt(c.t, target, calls);
        ASSERT_EQ(count, static_cast<int>(c.calls.size()));
        for (int i = 0; i < count; ++i) {
            const ExpectedCall& e = c.calls[i];
            EXPECT_EQ(sceneName(calls[i].scene->draw), sceneName(e.scene)) << "call " << i;
            EXPECT_NEAR(calls[i].localTime, e.localTime, 1e-5) << sceneName(e.scene);
            EXPECT_EQ(calls[i].flags, e.flags) << sceneName(e.scene);
            EXPECT_EQ(calls[i].target, e.intoFadeTarget ? fadeTarget : target) << sceneName(e.scene);
            if (e.edgePass < 0) {
                EXPECT_EQ(calls[i].options, nullptr) << sceneName(e.scene);
            } else {
                ASSERT_NE(calls[i].options, nullptr);
                EXPECT_EQ(calls[i].options[0], 0) << "layout variant A";
                EXPECT_EQ(calls[i].options[1], e.edgePass);
            }
        }
    }
}

// The windows the reports print are read off the timeline: each names, in call order, the
// scenes called anywhere inside it, and a window starts wherever that list or a flag changes.
TEST(DirectorTimeline, WindowsNameTheScenesCalledInsideThem)
{
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, "iris"},    {8.0, "iris, sphere"},      {10.0, "sphere"},    {16.0, "sphere, tree"},
        {18.0, "tree"},   {19.85, "tree, box field"}, {21.0, "box field"}, {28.0, "box field, swarm"},
        {28.75, "swarm"},
    };
    const std::vector<SceneWindow>& windows = sceneWindows();
    ASSERT_EQ(windows.size(), expected.size());
    const Scene* scenes[] = {&kIris, &kParticleSphere, &kSparkleTree, &kBoxField, &kBoxSwarm};
    for (size_t w = 0; w < windows.size(); ++w) {
        SCOPED_TRACE(windows[w].scenes);
        EXPECT_EQ(windows[w].start, expected[w].first);
        EXPECT_EQ(windows[w].scenes, expected[w].second);
        const double end = w + 1 < windows.size() ? windows[w + 1].start : kDemoEndBlocks;
        // From the window's first float on, short of its end where a float rounds onto it.
        for (double at = windows[w].start; at < end - 1e-3; at += 0.05) {
            const float t = static_cast<float>(at);
            EXPECT_EQ(sceneWindowOf(t), int(w)) << "t = " << t;
            SceneCallInfo calls[kMaxSceneCalls];
            const int count = scenesAt(t, nullptr, calls);
            std::string names;
            for (int i = 0; i < count; ++i)
                for (const Scene* scene : scenes)
                    if (scene == calls[i].scene)
                        names += (names.empty() ? "" : ", ") + std::string(scene->name);
            EXPECT_EQ(names, windows[w].scenes) << "t = " << t;
        }
    }
}

TEST(DirectorNumbers, FadesPicturesAndTintsAsTheTimelineFixes)
{
    struct Case {
        const char* what;
        float got, want;
    };
    float silent[4], loud[4];
    glowTint(0.0f, silent);
    glowTint(5.0f, loud);
    const Case cases[] = {
        {"cross-fade at 28", crossFadeAlpha(28.0f), 1.0f},
        {"cross-fade at 28.25", crossFadeAlpha(28.25f), 0.5f},
        {"end picture at 34.5 (before it shows)", endPictureAlpha(34.5f), 0.0f},
        {"end picture at 35", endPictureAlpha(35.0f), 0.0f},
        {"end picture at 35.25", endPictureAlpha(35.25f), 0.5f},
        {"end picture at 36", endPictureAlpha(36.0f), 1.0f},
        {"end picture at 36.75", endPictureAlpha(36.75f), 0.5f},
        {"end picture at 37.5", endPictureAlpha(37.5f), 0.0f},
        {"grain when silent", grainAlpha(0.0f), 0.0f},
        {"grain at mids 1", grainAlpha(1.0f), 0.0625f},
        {"grain saturates", grainAlpha(9.0f), 0.25f},
        {"glow red, silent", silent[0], 0.375f},
        {"glow green, silent", silent[1], 0.375f},
        {"glow blue, silent", silent[2], 0.75f},
        {"glow alpha, silent", silent[3], 1.0f},
        {"glow red, loud bass", loud[0], 0.5f},
        {"glow blue, loud bass", loud[2], 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-6) << c.what;
}

using DirectorFrameTest = DemoTest;

TEST_F(DirectorFrameTest, AsksForTheEndFromBlock38On)
{
    const float silence[4] = {0, 0, 0, 0};
    for (float t : {37.99f, 38.0f, 40.0f}) {
        quitCounter = 0;
        drawDemoFrame(t, silence);
        EXPECT_EQ(quitCounter.load() != 0, t >= 38.0f) << "t = " << t;
        EXPECT_EQ(demoTime, t);
    }
    quitCounter = 0;
    expectNoGLError();
}

TEST_F(DirectorFrameTest, WithLoopBlock38StartsTheDemoAgain)
{
    // The tune decoded, not played: the clock stands where it is set.
    plixMusicStartOffline(kTunePath, kDemoTempo, 1);
    const float silence[4] = {0, 0, 0, 0};
    loopDemo = 1;
    for (float t : {37.99f, 38.0f, 38.05f}) {
        quitCounter = 0;
        plixMusicSeek(t);
        drawDemoFrame(t, silence);
        EXPECT_EQ(quitCounter.load(), 0) << "t = " << t;
        EXPECT_EQ(plixMusicTime() == 0.0f, t >= 38.0f) << "t = " << t << ": " << plixMusicTime();
    }
    loopDemo = 0;
    plixMusicClose();
    quitCounter = 0;
}

namespace
{

const float kSilence[4] = {0, 0, 0, 0};

// Texels of a texture's level 0, RGBA, rows in upload order.
std::vector<uint8_t> texels(const Texture* texture)
{
    std::vector<uint8_t> out(static_cast<size_t>(texture->width) * texture->height * 4);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

int countDifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int* largest = nullptr)
{
    int n = 0, most = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        n += d > 0;
        most = std::max(most, d);
    }
    if (largest)
        *largest = most;
    return n;
}

} // namespace

TEST_F(DirectorFrameTest, BlockZeroIsBlackButForTheTealLift)
{
    drawDemoFrame(0.0f, kSilence);
    saveFrame("director_00.00");
    const std::vector<uint8_t> frame = readFrame();
    int lowG = 255, highG = 0, lowB = 255, highB = 0, highR = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        highR = std::max<int>(highR, frame[i]);
        lowG = std::min<int>(lowG, frame[i + 1]), highG = std::max<int>(highG, frame[i + 1]);
        lowB = std::min<int>(lowB, frame[i + 2]), highB = std::max<int>(highB, frame[i + 2]);
    }
    EXPECT_EQ(highR, 0) << "no red: the eye is shut and the outline has scale 0";
    // 0.1 of teal, and the glow of it (blue-biased) on top; the same everywhere.
    EXPECT_GE(lowG, 25);
    EXPECT_LE(highG, 32);
    EXPECT_GE(lowB, lowG);
    EXPECT_LE(highB - lowB, 1);
    EXPECT_LE(highG - lowG, 1);
    expectNoGLError();
}

TEST_F(DirectorFrameTest, LogoIsShownInBlockTwoOnly)
{
    // Screen pixels under the logo's opaque white texels, through drawPicture's mapping
    // (s rightwards, t downwards across the picture area).
    const std::vector<uint8_t> logo = texels(logoTexture);
    std::vector<int> letters;
    for (int y = 0; y < screenHeight; y += 3) {
        for (int x = 0; x < screenWidth; x += 3) {
            const float s = (x + 0.5f) / screenWidth, t = 1.0f - (y + 0.5f) / screenHeight;
            const int col = static_cast<int>(s * logoTexture->scaleS * logoTexture->width);
            const int row = static_cast<int>(t * logoTexture->scaleT * logoTexture->height);
            const uint8_t* p = &logo[(static_cast<size_t>(row) * logoTexture->width + col) * 4];
            if (p[3] >= 250 && p[0] >= 240 && p[1] >= 240 && p[2] >= 240)
                letters.push_back(y * screenWidth + x);
        }
    }
    ASSERT_GT(letters.size(), 1000u) << "the logo has letters";
    auto whiteShare = [&](float t) {
        drawDemoFrame(t, kSilence);
        const std::vector<uint8_t> frame = readFrame();
        int white = 0;
        for (int at : letters) {
            const uint8_t* p = &frame[static_cast<size_t>(at) * 4];
            white += p[0] >= 230 && p[1] >= 230 && p[2] >= 230;
        }
        return double(white) / letters.size();
    };
    EXPECT_GT(whiteShare(2.5f), 0.97);
    saveFrame("director_02.50");
    EXPECT_LT(whiteShare(3.0f), 0.2);
    EXPECT_LT(whiteShare(1.99f), 0.2);
}

TEST_F(DirectorFrameTest, FrozenTimeline_OnlyTheGrainMoves)
{
    const float mids[4] = {0.0f, 0.0f, 2.0f, 0.0f}; // full grain
    const uint32_t seed = directorSeed;
    drawDemoFrame(4.5f, mids);
    const std::vector<uint8_t> first = readFrame();
    // Two draws of the engine's generator per frame.
    uint32_t expected = seed;
    for (int i = 0; i < 2; ++i)
        expected = expected * 69069u + 1u;
    EXPECT_EQ(directorSeed, expected);

    drawDemoFrame(4.5f, mids);
    const std::vector<uint8_t> second = readFrame();
    int largest = 0;
    EXPECT_GT(countDifferentPixels(first, second, &largest), screenWidth * screenHeight / 4);
    EXPECT_LE(largest, 96) << "grain of alpha 0.25, and its glow";

    directorSeed = seed;
    drawDemoFrame(4.5f, mids);
    EXPECT_EQ(countDifferentPixels(first, readFrame()), 0) << "same time, same state: same picture";

    // Without mids the grain is invisible, and frame after frame is the same.
    drawDemoFrame(4.5f, kSilence);
    const std::vector<uint8_t> quiet = readFrame();
    drawDemoFrame(4.5f, kSilence);
    EXPECT_EQ(countDifferentPixels(quiet, readFrame()), 0);
}

TEST_F(DirectorFrameTest, GrainStreamJumpsToWhereTheFramesTakeIt)
{
    const uint32_t start = directorSeed;
    for (int k = 0; k < 3; ++k)
        drawDemoFrame(4.5f + 0.1f * float(k), kSilence);
    EXPECT_EQ(directorSeed, directorSeedBefore(start, 3));
    EXPECT_EQ(directorSeedBefore(start, 0), start);
    EXPECT_NE(directorSeedBefore(start, 2), directorSeedBefore(start, 3));
}

TEST_F(DirectorFrameTest, GrainLeavesTheScenesRandomStreamAlone)
{
    // The generator after the frame is where the scenes alone leave it.
    const float t = 4.5f;
    drawDemoFrame(t, kSilence); // the driver's first pass over these states
    SceneCallInfo calls[kMaxSceneCalls];
    const int count = scenesAt(t, &glowChain->levels[0], calls);
    randomState = 12345;
    for (int i = 0; i < count; ++i)
        drawScene(*calls[i].scene, calls[i].localTime, t, calls[i].options, calls[i].flags, calls[i].target);
    const uint32_t afterScenes = randomState;
    randomState = 12345;
    drawDemoFrame(t, kSilence);
    EXPECT_EQ(randomState, afterScenes);
}

TEST_F(DirectorFrameTest, FrameLoopAllocatesNothing)
{
    // The first pass lets the GL driver compile the state combinations it has not seen (its shader compiler allocates
    // with new); the second pass is the steady frame loop.
    const float bands[4] = {5.0f, 2.0f, 1.0f, 0.5f};
    // A handful of moments only: the software rasterizer keeps a bounded cache of compiled
    // state variants, and a longer round would evict and recompile them (the sparkle and box
    // scenes are covered by their own suites).
    const float times[] = {0.5f, 2.5f, 4.5f, 8.5f, 9.9f, 24.0f, 28.2f, 35.5f};
    for (float t : times)
        drawDemoFrame(t, bands);
    startCountingAllocations();
    for (float t : times)
        drawDemoFrame(t, bands);
    EXPECT_EQ(stopCountingAllocations(), 0);

    startCountingAllocations();
    const std::string counted(100, 'x');
    EXPECT_EQ(stopCountingAllocations(), 1) << "the counter sees an allocation";
}
