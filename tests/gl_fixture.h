// A real GL context for tests: an EGL pbuffer on Mesa's software rasterizer, with the
// display globals set as the demo would set them and the engine's entry points fetched.
#pragma once

#include "platform/window/context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

// The engine globals, test seams and developer variable a test may change, as they were
// when the snapshot was taken; the destructor puts them all back, so a test that stops at
// a failed assertion leaves nothing behind for the next one.
class EngineStateSnapshot
{
  public:
    EngineStateSnapshot();
    ~EngineStateSnapshot();
    EngineStateSnapshot(const EngineStateSnapshot&) = delete;
    EngineStateSnapshot& operator=(const EngineStateSnapshot&) = delete;

  private:
    struct Values;
    std::unique_ptr<Values> saved;
};

// A test on its own headless context. SetUp snapshots the engine state before it opens
// the context; TearDown closes the context and restores the state, however the test ended.
class GLTest : public ::testing::Test
{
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

  private:
    std::unique_ptr<EngineStateSnapshot> engineState;
};
