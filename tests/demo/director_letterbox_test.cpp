// The demo on a 4:3 screen: the 16:9 picture letterboxed between exactly black bars.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/scene_iris.h"
#include "demo/scenes.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/texture/texture.h"

namespace
{

class LetterboxTest : public DemoTest
{
  protected:
    static void SetUpTestSuite()
    {
        if (!context)
            context = openDemoContext(screenConfig(1024, 768, 0.75f));
    }
};

constexpr int kBar = 96; // (768 - 576) / 2

} // namespace

TEST_F(LetterboxTest, BarsAreExactlyBlackWhateverTheFrameShows)
{
    const float bands[4] = {8.0f, 2.0f, 2.0f, 1.0f};
    // Outline with the logo, the title, the plain mosaic under the glow, the end picture.
    for (float t : {2.5f, 4.5f, 9.0f, 35.5f}) {
        drawDemoFrame(t, bands);
        const std::vector<uint8_t> frame = readFrame();
        for (int y = 0; y < screenHeight; ++y) {
            if (y >= kBar && y < screenHeight - kBar)
                continue;
            for (int x = 0; x < screenWidth; ++x) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * screenWidth + x) * 4];
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << "t " << t << " bar pixel (" << x << ", " << y << ")";
            }
        }
        // The picture area gets at least the teal lift.
        EXPECT_GE(pixel(screenWidth / 2, kBar) >> 8 & 0xFF, 25u) << "t " << t;
        EXPECT_GE(pixel(screenWidth / 2, screenHeight - kBar - 1) >> 8 & 0xFF, 25u) << "t " << t;
    }
    saveFrame("letterbox_35.50");
    quitCounter = 0;
    expectNoGLError();
}

TEST_F(LetterboxTest, IrisClearsOnlyWhenNotToldOtherwise)
{
    // Above the scene's viewport (1024 x 576 in the lower-left corner) nothing of scene one
    // is drawn, so what is there shows whether the frame was cleared.
    const int options[2] = {0, 0};
    for (int flags : {0, SCENE_NO_CLEAR}) {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawScene(kIris, 4.5f, 4.5f, options, flags, &glowChain->levels[0]);
        EXPECT_EQ(pixel(10, 700), flags ? 0xFF0000FFu : 0x00000000u) << "flags " << flags;
        // Inside it the background quad covers the picture either way.
        EXPECT_NE(pixel(512, 400) >> 24, 0xFFu) << "flags " << flags;
    }
    expectNoGLError();
}

TEST_F(LetterboxTest, IrisClipsItsConesToTheEyeOnTheSmallerTargetToo)
{
    // The scene's viewport is 1024 x 576 here; the clip to the eye's opening follows it.
    const int options[2] = {0, 1};
    for (float t : {0.5f, 2.5f, 6.9f}) {
        std::vector<uint8_t> frames[2];
        for (bool skip : {false, true}) {
            irisSkipsHiddenCells = skip;
            drawScene(kIris, t, t, options, 0, &glowChain->levels[0]);
            frames[skip] = readFrame();
        }
        irisSkipsHiddenCells = true;
        EXPECT_TRUE(frames[0] == frames[1]) << "t " << t;
    }
}
