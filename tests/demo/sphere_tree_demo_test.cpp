// The sparkle scenes inside the whole frame (the Director's timeline and finishing
// passes): scene five over the shrinking mosaic, the hand-overs at blocks 10, 16 and 18,
// the same picture for the same time, and no allocation in the frame loop.
#include "tests/demo/alloc_counter.h"
#include "tests/demo/demo_fixture.h"
#include "tests/demo/sphere_tree_support.h"

#include "demo/director.h"
#include "demo/sphere_shell.h"
#include "engine/base/globals.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// No mids, so no film grain: the frame is a function of the time alone.
constexpr float kBands[4] = {2.0f, 1.0f, 0.0f, 0.3f};

// The frame of demo time t, read back.
Frame frameAt(float t)
{
    drawDemoFrame(t, kBands);
    Frame f{screenWidth, screenHeight, std::vector<uint8_t>(size_t(screenWidth) * screenHeight * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

double meanDifference(const Frame& a, const Frame& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    return sum / (a.rgba.size() / 4 * 3);
}

double meanLevel(const Frame& f)
{
    double sum = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4)
        sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
    return sum / (f.rgba.size() / 4 * 3);
}

// The step from `before` to `at` changes the picture about as much as the next step of
// the same length: a camera that jumped there would change all of it.
void expectSmoothStep(float before, float at)
{
    const float step = at - before;
    const Frame a = frameAt(before);
    const Frame b = frameAt(at);
    const Frame c = frameAt(at + step);
    const double across = meanDifference(a, b);
    const double next = meanDifference(b, c);
    EXPECT_LT(across, 2.0 * next + 0.5) << "across " << at << ": " << across << ", after it: " << next;
}

} // namespace

// At block 9 scene five (t = 1) has no sparkle yet and a ball of about 91 pixels radius,
// so whatever lights the picture further out is scene one's mosaic, kept because only the
// depth was cleared and outlined by scene five's edge pass.
TEST_F(DemoTest, SceneFiveDrawsOverTheShrinkingMosaic)
{
    ASSERT_EQ(shellSparkleCount(1.0f), 0);
    const Frame f = frameAt(9.0f);
    saveFrame("demo_sphere_over_mosaic_9");
    const int cx = screenWidth / 2, cy = screenHeight / 2;
    int outside = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (std::hypot(x - cx, y - cy) > 120 && f.level(x, y) > 120)
                ++outside;
    EXPECT_GT(outside, 2000);

    // By block 10 the mosaic has shrunk to nothing: the hand-over to scene five alone
    // changes the picture no more than the same step of time does.
    expectSmoothStep(9.999f, 10.0f);
}

// Scene three starts at block 16 as one spot inside the iris ball, on scene five's camera;
// the ball goes with scene five at block 18.
TEST_F(DemoTest, SceneThreeTakesOverFromSceneFive)
{
    expectSmoothStep(15.999f, 16.0f);
    EXPECT_GT(meanLevel(frameAt(16.0f)), 10.0); // the iris ball fills the view

    const Frame withBall = frameAt(17.999f);
    saveFrame("demo_tree_17.999");
    const Frame alone = frameAt(18.0f);
    saveFrame("demo_tree_18");
    EXPECT_GT(meanLevel(withBall), 1.5 * meanLevel(alone));
    EXPECT_GT(meanLevel(alone), 1.0); // the tree itself still shows
}

TEST_F(DemoTest, SameTimeSamePicture)
{
    for (float t : {12.3f, 17.5f}) {
        const Frame first = frameAt(t);
        frameAt(t + 0.7f);
        const Frame again = frameAt(t);
        EXPECT_EQ(first.rgba, again.rgba) << "t = " << t;
    }
}

TEST_F(DemoTest, FrameLoopAllocatesNothing)
{
    const float times[] = {8.2f, 9.5f, 11.0f, 13.5f, 15.2f, 16.5f, 17.9f, 18.5f, 19.9f, 20.6f};
    for (float t : times)
        drawDemoFrame(t, kBands); // the driver's first use of these state variants
    startCountingAllocations();
    for (float t : times)
        drawDemoFrame(t, kBands);
    EXPECT_EQ(stopCountingAllocations(), 0);
}
