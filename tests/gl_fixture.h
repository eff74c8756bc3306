// A real GL context for tests: an EGL pbuffer on Mesa's software rasterizer, with the
// display globals set as the demo would set them and the engine's entry points fetched.
#pragma once

#include "platform/context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct GLFixtureConfig {
    int width = 1024;
    int height = 768;
    float aspectScale = 0.75f; // 4:3
    int samples = 0;
    int alphaBits = 8;
};

// A screen of the given size and aspect scale, everything else as default.
inline GLFixtureConfig screenConfig(int width, int height, float aspectScale)
{
    GLFixtureConfig c;
    c.width = width;
    c.height = height;
    c.aspectScale = aspectScale;
    return c;
}

// Opens the context and sets screenWidth/Height, aspectRatio/Scale, texSpaceWidth/Height,
// depthBits and the entry points; demoStarted is set to 1 so the loading bar stays quiet.
// Returns null (and fails the test) when no context can be had.
HeadlessContext* openTestContext(const GLFixtureConfig& config = {});

class GLTest : public ::testing::Test {
protected:
    // Override to change the size or the aspect before SetUp runs.
    virtual GLFixtureConfig config() const { return {}; }
    void SetUp() override;
    void TearDown() override;

    // RGBA bytes of the back buffer, bottom row first (glReadPixels order).
    std::vector<uint8_t> readPixels(int x, int y, int width, int height);
    // One pixel as 0xRRGGBBAA.
    uint32_t pixel(int x, int y);
    // Fails the test when the GL has an error pending.
    void expectNoGLError();

    HeadlessContext* context = nullptr;
};
