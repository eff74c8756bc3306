// The shared demo fixture: start-up resources and assets once per process.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/texture/texture.h"
#include "tools/png/png_file.h"

#include <cstdio>
#include <cstdlib>

// Opens one headless context, keeps it in a static member for later suites, and reads back or
// saves what the tests draw. SetUpTestSuite fills context if it is still null, and SetUp fails the
// test if that did not work. saveFrame passes the rows from readFrame to writePng, which flips
// them.
HeadlessContext* DemoTest::context = nullptr;

HeadlessContext* openDemoContext(const GLFixtureConfig& config)
{
    HeadlessContext* c = openTestContext(config);
    if (!c)
        return nullptr;
    whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP);
    plixInitShaders();
    loadAssets();
    return c;
}

void DemoTest::SetUpTestSuite()
{
    // This runs for each suite; the null check keeps loadAssets from running again.
    if (!context)
        context = openDemoContext(screenConfig(1280, 720, 1.0f));
}

void DemoTest::TearDownTestSuite()
{
    // The context stays for the process: assets made by loadAssets live in it.
}

void DemoTest::SetUp()
{
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing draws without a
    // context.
    ASSERT_NE(context, nullptr);
}

std::vector<uint8_t> DemoTest::readFrame()
{
    std::vector<uint8_t> out(static_cast<size_t>(screenWidth) * screenHeight * 4);
    // Rows must be packed tightly to fit the buffer: at width 333 a row is 1332 bytes, which an
    // alignment of 8 would pad to 1336.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

uint32_t DemoTest::pixel(int x, int y)
{
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // The casts come before the shifts because a red of 128 or more would overflow a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void DemoTest::expectNoGLError()
{
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
}

std::string DemoTest::saveFrame(const std::string& name)
{
    const char* dir = std::getenv("PLIX_FRAME_DIR");
    // An empty variable counts as unset.
    if (!dir || !*dir)
        return "";
    const std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(writePng(path, screenWidth, screenHeight, readFrame())) << "cannot write " << path;
    return path;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // Bottom row first in, top row first out; the alpha is dropped.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // With height 720, output row 0 reads source row 719.
        const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return writePngFile(path, width, height, rgb.data());
}
