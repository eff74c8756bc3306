// Scene one and the eyelid mask on the headless GL, judged by the pixels they leave.
#include "tests/demo/demo_fixture.h"

#include "demo/scenes.h"
#include "engine/render/flags.h"
#include "engine/render/viewport.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"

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
