// The demo on the headless GL: one context per test suite with the engine's start-up
// resources (white texture, shader runtime) and every asset of loadAssets, which are made
// once and never freed, as in the program. Also PNG output for looking at frames.
#pragma once

#include "tests/gl_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

class DemoTest : public ::testing::Test
{
  protected:
    // 1280 x 720 at 16:9 unless a suite calls openDemoContext itself first.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // RGBA bytes of the back buffer, bottom row first.
    static std::vector<uint8_t> readFrame();
    // One pixel of the back buffer as 0xRRGGBBAA.
    static uint32_t pixel(int x, int y);
    static void expectNoGLError();
    // Writes the back buffer as an RGB PNG, top row first, into $PLIX_FRAME_DIR (when set)
    // so frames can be looked at; returns the path written, or "" when the variable is unset.
    static std::string saveFrame(const std::string& name);

    static HeadlessContext* context;
};

// Opens the shared context with the given screen and runs the start-up and loadAssets.
// Safe to call once per process only: assets are globals made once.
HeadlessContext* openDemoContext(const GLFixtureConfig& config);

// Writes RGBA rows (bottom row first, as glReadPixels gives them) as an RGB PNG, top row
// first. Returns false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
