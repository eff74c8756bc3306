// Scene two on the headless GL: the field's layout and its draws per frame, the batches
// it is drawn in, the outline, drawing over the picture already in the frame, the copy
// into the fade target, and frames for looking at ($PLIX_FRAME_DIR).
#include "demo/assets.h"
#include "demo/boxfield.h"
#include "demo/director.h"
#include "demo/scenes.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/frame.h"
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

class BoxField : public DemoTest
{
  protected:
    static Texture* output() { return &glowChain->levels[0]; }
    static void draw(float t, int flags = 0, Texture* target = nullptr)
    {
        drawScene(kBoxField, t, t + 19.75f, nullptr, flags, target ? target : output());
    }
    static int brightPixels(const std::vector<uint8_t>& rgba, int threshold)
    {
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += rgba[i] > threshold;
        return n;
    }
};

struct Field {
    std::vector<float> centres = std::vector<float>(3 * kBoxFieldCount);
    std::vector<float> halves = std::vector<float>(3 * kBoxFieldCount);
    explicit Field(float t) { buildBoxField(t, centres.data(), halves.data()); }
};

TEST(BoxFieldLayout, DrawsPerFrameStayWithinTheirRangeAndDoNotMoveWithTime)
{
    // The same count at every time: the swarm's table starts where the field's draws end.
    int first = -1;
    for (float t : {0.1f, 3.0f, 8.25f, 8.99f}) {
        Field field(t);
        const int draws = drawsSince(kBoxFieldSeed, randomState);
        EXPECT_GE(draws, 50000) << "t = " << t;
        EXPECT_LE(draws, 60000) << "t = " << t;
        if (first < 0)
            first = draws;
        EXPECT_EQ(draws, first) << "t = " << t;
    }
}

TEST(BoxFieldLayout, OneBeamAxisAtMostAndBeamsNeverSlide)
{
    const Field early(0.1f), late(7.0f);
    int beams = 0, sliding = 0;
    for (int i = 0; i < kBoxFieldCount; ++i) {
        const float* e = &early.halves[3 * i];
        int stretched = 0;
        for (int a = 0; a < 3; ++a) {
            // Unstretched half-extents lie in [0.1, 1.1]; stretched ones in [27, 33].
            const bool beam = e[a] > 1.2f;
            if (beam) {
                EXPECT_GE(e[a], kBeamThreshold * kBeamStretch);
                // The first axis that reached the threshold wins: earlier axes stayed below.
                for (int before = 0; before < a; ++before)
                    EXPECT_LT(e[before], kBeamThreshold) << "box " << i;
            }
            stretched += beam;
        }
        ASSERT_LE(stretched, 1) << "box " << i;
        beams += stretched;
        EXPECT_EQ(e[0], late.halves[3 * i]);

        const float* c0 = &early.centres[3 * i];
        const float* c1 = &late.centres[3 * i];
        for (int a = 0; a < 3; ++a) {
            const bool mayMove = stretched == 0 && a == i % 4;
            if (!mayMove)
                EXPECT_EQ(c0[a], c1[a]) << "box " << i << " axis " << a;
            else
                sliding += c0[a] != c1[a];
        }
    }
    // Each axis becomes a beam for about 2 % of the boxes; about 70 % of them slide.
    EXPECT_GT(beams, 200);
    EXPECT_LT(beams, 450);
    EXPECT_GT(sliding, 3000);
}

TEST_F(BoxField, DrawsTheFieldIn39BatchesOf128AndOneOf8)
{
    DrawRecorder recorder;
    draw(4.0f);
    std::vector<int> expected(39, 128 * 24);
    expected.push_back(8 * 24);
    EXPECT_EQ(recorder.counts, expected);
}

TEST_F(BoxField, OutlineIsTheSameForTheSameTime)
{
    draw(2.6f);
    const std::vector<uint8_t> first = readFrame();
    draw(6.0f);
    const std::vector<uint8_t> other = readFrame();
    draw(2.6f);
    const std::vector<uint8_t> again = readFrame();
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // A line drawing: bright outlines on a dark ground.
    const int bright = brightPixels(first, 160);
    EXPECT_GT(bright, 1280 * 720 / 100);
    EXPECT_LT(bright, 1280 * 720 / 3);
    expectNoGLError();
}

// The frame is not cleared while scene three's picture is in it: a white square drawn
// before the scene comes out as an outline together with the field.
TEST_F(BoxField, WithoutClearingOutlinesThePictureAlreadyThere)
{
    auto squareEdgeBrightness = [](int flags) {
        resetSceneState(&clearOnly);
        glEnable(GL_SCISSOR_TEST);
        glScissor(400, 200, 480, 320);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        draw(0.3f, flags); // looking out at the sphere: few boxes in view
        int bright = 0;
        for (int y = 220; y < 500; ++y)
            bright += (pixel(400, y) >> 24) > 100 || (pixel(399, y) >> 24) > 100;
        return bright;
    };
    const int over = squareEdgeBrightness(SCENE_NO_CLEAR);
    saveFrame("boxfield-over-square");
    const int cleared = squareEdgeBrightness(0);
    EXPECT_GT(over, 250); // nearly the whole left side of the square
    EXPECT_LT(cleared, 60);
}

TEST_F(BoxField, CopiesTheFinishedFrameIntoTheFadeTarget)
{
    draw(2.6f, SCENE_COPY_TO_TARGET, fadeTarget);
    currentTarget = fadeTarget;
    const Viewport view = currentViewport();
    int width = 0, height = 0;
    const std::vector<uint8_t> copied = textureArea(fadeTarget, &width, &height);
    ASSERT_EQ(width, view.width);
    ASSERT_EQ(height, view.height);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int different = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        different += frame[i] != copied[i] || frame[i + 1] != copied[i + 1] || frame[i + 2] != copied[i + 2];
    EXPECT_EQ(different, 0);
    EXPECT_GT(brightPixels(copied, 100), 1000);
    expectNoGLError();
}

// From block 19.85 to 21 scene two draws over scene three without clearing, so scene
// three's sparkles are outlined together with the field.
TEST_F(BoxField, SceneThreeIsOutlinedUnderSceneTwoAt20)
{
    const float t = 20.0f;
    drawScene(kSparkleTree, t - 16.0f, t, nullptr, 0, output());
    draw(t - 19.75f, SCENE_NO_CLEAR);
    const std::vector<uint8_t> together = readFrame();
    saveFrame("boxfield-over-tree-20.00");
    draw(t - 19.75f, 0);
    const std::vector<uint8_t> alone = readFrame();
    int extra = 0;
    for (size_t i = 0; i < together.size(); i += 4)
        extra += together[i] > alone[i] + 40;
    EXPECT_GT(extra, 2000);

    const float bands[4] = {0, 0, 0, 0};
    drawDemoFrame(t, bands);
    saveFrame("demo-20.00");
    expectNoGLError();
}

// From block 28 to 28.75 scene two renders into fadeTarget before scene four draws the
// frame; the Director fades the copy out over scene four until 28.5.
TEST_F(BoxField, RendersIntoTheFadeTargetUnderSceneFourAt28)
{
    const float bands[4] = {0, 0, 0, 0};
    int width = 0, height = 0;
    for (float t : {28.0f, 28.25f, 28.5f, 28.7f}) {
        drawDemoFrame(t, bands);
        char name[32];
        std::snprintf(name, sizeof name, "demo-%.2f", t);
        saveFrame(name);
        const std::vector<uint8_t> viaDirector = textureArea(fadeTarget, &width, &height);
        draw(static_cast<float>(static_cast<double>(t) - 19.75), SCENE_COPY_TO_TARGET, fadeTarget);
        EXPECT_EQ(viaDirector, textureArea(fadeTarget, &width, &height)) << "t = " << t;
    }
    // Half way through the cross-fade the frame mixes both pictures: it differs from the
    // frame with scene four alone, just after the fade.
    drawDemoFrame(28.25f, bands);
    const std::vector<uint8_t> fading = readFrame();
    drawDemoFrame(28.5f, bands);
    EXPECT_NE(fading, readFrame());
    expectNoGLError();
}

TEST_F(BoxField, FramesAlongTheFlight)
{
    for (float t :
         {0.1f, 0.5f, 1.0f, 1.5f, 2.2f, 2.6f, 3.5f, 4.3f, 5.0f, 5.9f, 6.5f, 7.2f, 7.8f, 8.25f, 8.5f, 8.75f, 8.99f}) {
        draw(t);
        const std::vector<uint8_t> frame = readFrame();
        // The field is in view of every frame that is shown; after t = 8.75 (block 28.5) the
        // frames go only into the finished cross-fade, looking up at the sphere's dark pole.
        if (t <= 8.5f) {
            EXPECT_GT(brightPixels(frame, 24), 1000) << "t = " << t;
        }
        char name[32];
        std::snprintf(name, sizeof name, "boxfield-%.2f", t);
        saveFrame(name);
    }
    expectNoGLError();
}

} // namespace
