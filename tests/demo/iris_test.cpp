// Scene one and the eyelid mask on the headless GL, judged by the pixels they leave.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "demo/director.h"
#include "demo/scene_iris.h"
#include "demo/scenes.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <cmath>

namespace
{

// The pixel under a point of the 2D view of the full 1280 x 720 screen.
int screenX(float x)
{
    return static_cast<int>((x * 0.5f + 0.5f) * static_cast<float>(screenWidth));
}
int screenY(float y)
{
    return static_cast<int>((y * 0.5f + 0.5f) * static_cast<float>(screenHeight));
}

} // namespace

using EyelidTest = DemoTest;

// White under the mask: what stays white is the open eye.
TEST_F(EyelidTest, LeavesAnAlmondOfHalfWidthWidthAndHalfHeightOpennessTimesWidth)
{
    struct Case {
        float openness, width, x, y;
        bool open;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.0f, 0.0f, true},                                      // centre
        {0.5f, 1.0f, 0.0f, 0.45f, true},                                     // just inside the upper lid
        {0.5f, 1.0f, 0.0f, 0.55f, false},                                    // just beyond it
        {0.5f, 1.0f, 0.0f, -0.45f, true},                                    // lower lid mirrors the upper
        {0.5f, 1.0f, 0.0f, -0.55f, false},   {0.5f, 1.0f, 0.9f, 0.0f, true}, // the corner of the eye is thin:
        {0.5f, 1.0f, 0.9f, 0.08f, false},                                    // P(0.95)^0.65 * 0.5 is about 0.045
        {0.5f, 0.5f, 0.4f, 0.0f, true},                                      // narrowed eye
        {0.5f, 0.5f, 0.6f, 0.0f, false},                                     // side quad beyond the width
        {0.5f, 0.5f, -0.6f, 0.0f, false},    {0.5f, 0.5f, 0.0f, 0.2f, true}, // half-height scales with the width: 0.25
        {0.5f, 0.5f, 0.0f, 0.3f, false},     {0.0f, 1.0f, 0.0f, 0.01f, false}, // zero openness: shut but for a hairline
        {-0.9f, 1.0f, 0.0f, 0.0f, false},                                      // negative openness: the lids cross
        {-0.9f, 1.8125f, 0.3f, 0.0f, false},
    };
    for (const Case& c : cases) {
        resetFrameState(nullptr);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawEyelidMask(c.openness, c.width);
        const uint32_t p = pixel(screenX(c.x), screenY(c.y));
        EXPECT_EQ(p, c.open ? 0xFFFFFFFFu : 0x000000FFu)
            << "openness " << c.openness << " width " << c.width << " at (" << c.x << ", " << c.y << ")";
    }
    expectNoGLError();
}

namespace
{

const int kEdgesOn[2] = {0, 1};
const int kPlain[2] = {0, 0};
const int kVariantB[2] = {1, 0};

Texture* level0()
{
    return &glowChain->levels[0];
}

// Scene one alone for local time t, bands silent but for the given bass and mids.
void drawIris(float t, const int* options, int flags, Texture* target, float b0 = 0.0f, float b2 = 0.0f)
{
    bandEnergy[0] = b0;
    bandEnergy[1] = 0.0f;
    bandEnergy[2] = b2;
    bandEnergy[3] = 0.0f;
    drawScene(kIris, t, t, options, flags, target);
}

uint32_t rgb(uint32_t rgba)
{
    return rgba >> 8;
}

} // namespace

using IrisTest = DemoTest;

TEST_F(IrisTest, ShowsTheMosaicInsideTheAlmondAndBlackOutside)
{
    struct Case {
        float t, x, y;
        bool open;
    };
    const Case cases[] = {
        // Block 4.5: fully open, width 1.
        {4.5f, 0.0f, 0.6f, true},
        {4.5f, 0.0f, -0.6f, true},
        {4.5f, 0.5f, 0.0f, true},
        {4.5f, -0.5f, 0.3f, true},
        {4.5f, 0.95f, 0.0f, true},
        {4.5f, 0.95f, 0.1f, false},
        {4.5f, 0.9f, 0.5f, false},
        {4.5f, -0.9f, -0.5f, false},
        // The blink at block 5: openness 0.1 for a moment, open again 0.05 later.
        {5.0f, 0.0f, 0.6f, false},
        {5.0f, 0.3f, 0.05f, true},
        {5.05f, 0.0f, 0.6f, true},
        // Block 6.9: the eye narrowed to about half its width (7.0 itself is a blink).
        {6.9f, 0.38f, 0.0f, true},
        {6.9f, 0.6f, 0.0f, false},
        {6.9f, -0.6f, 0.0f, false},
        {6.9f, 0.0f, 0.4f, true},
        {6.9f, 0.0f, 0.55f, false}, // half-height openness * width, about 0.47
    };
    for (const Case& c : cases) {
        drawIris(c.t, kPlain, 0, level0());
        const uint32_t p = rgb(pixel(screenX(c.x), screenY(c.y)));
        if (c.open)
            EXPECT_NE(p, 0u) << "t " << c.t << " at (" << c.x << ", " << c.y << ") should show a cell";
        else
            EXPECT_EQ(p, 0u) << "t " << c.t << " at (" << c.x << ", " << c.y << ") should be under the lid";
    }
    saveFrame("iris_plain_7.00");
    expectNoGLError();
}

TEST_F(IrisTest, CellsAreRoundOnTheWidePictureButNotOnTheSquareTarget)
{
    // The black pupil's extent along the axes, in pixels from the centre.
    auto pupilRun = [](int dx, int dy) {
        int n = 0;
        while (n < 300 && rgb(pixel(screenWidth / 2 + dx * n, screenHeight / 2 + dy * n)) == 0)
            ++n;
        return n;
    };
    drawIris(4.5f, kPlain, 0, level0());
    const double wide = double(pupilRun(0, 1) + pupilRun(0, -1)) / (pupilRun(1, 0) + pupilRun(-1, 0));
    drawIris(4.5f, kPlain, 0, squareTarget);
    const double square = double(pupilRun(0, 1) + pupilRun(0, -1)) / (pupilRun(1, 0) + pupilRun(-1, 0));
    EXPECT_NEAR(wide, 1.0, 0.1) << "height over width of the pupil in pixels";
    EXPECT_NEAR(square, 720.0 / 1280.0, 0.08);
}

TEST_F(IrisTest, OutlineFadesInOverTheFirstBlock)
{
    // Mean brightness of the outline's pixels: the edge program's scale is the local time.
    auto outlineMean = [](float t) {
        drawIris(t, kEdgesOn, 0, level0());
        const std::vector<uint8_t> frame = readFrame();
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i < frame.size(); i += 4) {
            if (frame[i] > 0) {
                sum += frame[i];
                ++count;
            }
        }
        return count ? sum / count : 0.0;
    };
    drawIris(0.0f, kEdgesOn, 0, level0());
    const std::vector<uint8_t> closed = readFrame();
    for (size_t i = 0; i < closed.size(); i += 4)
        ASSERT_EQ(closed[i] | closed[i + 1] | closed[i + 2], 0) << "pixel " << i / 4 << " at t = 0";

    const double early = outlineMean(0.1f), middle = outlineMean(0.3f), late = outlineMean(0.8f);
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, middle);
    EXPECT_LT(middle, late);
    EXPECT_GT(late, 3.0 * early);
}

TEST_F(IrisTest, LayoutsStayFiniteOverTheWholeScene)
{
    // Silent, typical and very loud bands; every 1/64 block from 0 to 10.
    const float bands[][2] = {{0.0f, 0.0f}, {6.0f, 3.0f}, {200.0f, 200.0f}};
    for (int variant : {0, 1}) {
        for (const auto& b : bands) {
            for (int step = 0; step <= 640; ++step) {
                const float t = static_cast<float>(step) / 64.0f;
                const float* points = irisLayout(variant, t, b[0], b[1]);
                for (int i = 0; i < 2000 * 3; ++i)
                    ASSERT_TRUE(std::isfinite(points[i]))
                        << "variant " << variant << " t " << t << " bands " << b[0] << ", " << b[1] << " value " << i;
            }
        }
    }
    // Variant A puts its pupil at the centre; variant B has none.
    EXPECT_EQ(irisLayout(0, 3.0f, 0.0f, 0.0f)[0], 0.0f);
    EXPECT_EQ(irisLayout(0, 3.0f, 0.0f, 0.0f)[1], 0.0f);
    const float* b = irisLayout(1, 3.0f, 0.0f, 0.0f);
    EXPECT_NE(b[0] * b[0] + b[1] * b[1], 0.0f);
}

TEST_F(IrisTest, RingPullGathersTheCellsAtHalfRadius)
{
    // Mean distance of the cells from the ring of radius 0.5: scattered in a disc before
    // block 2, crowded onto the ring at block 6, where what is left of the distance is the
    // factor 0.1 + 0.015 * bass (a bass of 1 does not move the phases yet).
    auto offRing = [](float t, float b0) {
        const float* p = irisLayout(0, t, b0, 0.0f);
        double sum = 0;
        for (int i = 1; i < 2000; ++i)
            sum += std::fabs(std::hypot(p[3 * i], p[3 * i + 1]) - 0.5);
        return sum / 1999;
    };
    EXPECT_GT(offRing(1.0f, 0.0f), 0.15);
    EXPECT_LT(offRing(6.0f, 0.0f), 0.05);
    EXPECT_NEAR(offRing(6.0f, 1.0f) / offRing(6.0f, 0.0f), 1.15, 1e-3);
}

TEST_F(IrisTest, VariantBDrawsNoBlackPupil)
{
    drawIris(4.5f, kVariantB, 0, level0());
    EXPECT_NE(rgb(pixel(screenWidth / 2, screenHeight / 2)), 0u);
    drawIris(4.5f, kPlain, 0, level0());
    EXPECT_EQ(rgb(pixel(screenWidth / 2, screenHeight / 2)), 0u);
    expectNoGLError();
}

TEST_F(IrisTest, CopiesIntoTheTargetOnlyWhenAsked)
{
    // fadeTarget as the target: flag 0x10 leaves the finished picture in it.
    auto centreOfTarget = [] {
        std::vector<uint8_t> texels(static_cast<size_t>(fadeTarget->width) * fadeTarget->height * 4);
        glBindTexture(GL_TEXTURE_2D, fadeTarget->name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The used area's point at (0, 0.6) of the 2D view.
        const int x = screenX(0.0f), y = screenY(0.6f);
        const size_t at = (static_cast<size_t>(y) * fadeTarget->width + x) * 4;
        return (uint32_t(texels[at]) << 16) | (uint32_t(texels[at + 1]) << 8) | texels[at + 2];
    };
    drawIris(5.0f, kPlain, 0, fadeTarget); // blink: black there
    drawIris(5.0f, kPlain, SCENE_COPY_TO_TARGET, fadeTarget);
    EXPECT_EQ(centreOfTarget(), 0u);
    drawIris(4.5f, kPlain, 0, fadeTarget);
    EXPECT_EQ(centreOfTarget(), 0u) << "no copy without the flag";
    drawIris(4.5f, kPlain, SCENE_COPY_TO_TARGET, fadeTarget);
    EXPECT_NE(centreOfTarget(), 0u);
    expectNoGLError();
}

TEST_F(IrisTest, LeavingOutTheConesUnderTheLidChangesNoPixel)
{
    // Shut (block 0 and the blinks at whole blocks), slit, half open, open, narrowed and
    // wide eyes, zoomed in and not, the square target.
    struct Case {
        float t;
        bool square;
    };
    const Case cases[] = {{0.0f, false}, {0.5f, false}, {1.0f, false}, {1.5f, false}, {2.5f, false}, {2.5f, true},
                          {3.5f, false}, {5.0f, false}, {6.5f, false}, {6.9f, false}, {7.5f, false}, {8.3f, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> frames[2];
        for (bool skip : {false, true}) {
            irisSkipsHiddenCells = skip;
            drawIris(c.t, kEdgesOn, 0, c.square ? squareTarget : level0(), 6.0f, 3.0f);
            frames[skip] = readFrame();
        }
        irisSkipsHiddenCells = true;
        EXPECT_TRUE(frames[0] == frames[1]) << "t " << c.t << (c.square ? " on the square target" : "");
    }
    // The same with the plain picture (no edge pass), where the cells' colours show.
    for (float t : {2.5f, 6.9f}) {
        std::vector<uint8_t> frames[2];
        for (bool skip : {false, true}) {
            irisSkipsHiddenCells = skip;
            drawIris(t, kPlain, 0, level0());
            frames[skip] = readFrame();
        }
        irisSkipsHiddenCells = true;
        EXPECT_TRUE(frames[0] == frames[1]) << "plain, t " << t;
    }
}

TEST_F(IrisTest, CuttingTheConesToTheirReachChangesNoPixelOfEitherVariantOrTheSquareTarget)
{
    // The timeline's frames are compared whole elsewhere; here the scene's own output for
    // the layout the timeline never uses, and the square target's unstretched cells.
    struct Case {
        float t;
        const int* options;
        bool square;
    };
    const Case cases[] = {{0.7f, kVariantB, false}, {3.3f, kVariantB, false}, {6.6f, kVariantB, false},
                          {9.1f, kVariantB, false}, {2.5f, kPlain, true},     {5.5f, kEdgesOn, true},
                          {8.8f, kPlain, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> frames[2];
        for (bool cut : {false, true}) {
            irisCutsCones = cut;
            drawIris(c.t, c.options, 0, c.square ? squareTarget : level0(), 6.0f, 3.0f);
            frames[cut] = readFrame();
        }
        irisCutsCones = true;
        EXPECT_TRUE(frames[0] == frames[1]) << "t " << c.t << (c.square ? " on the square target" : " variant B");
    }
}
