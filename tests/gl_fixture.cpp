// The headless GL fixture shared by every GL test.
#include "tests/gl_fixture.h"

#include "engine/shell/gl.h"
#include "engine/shell/globals.h"
#include "engine/shell/hooks.h"

#include <cmath>

HeadlessContext* openTestContext(const GLFixtureConfig& config)
{
    HeadlessContextDesc desc;
    desc.width = config.width;
    desc.height = config.height;
    desc.samples = config.samples;
    desc.alphaBits = config.alphaBits;
    const char* error = nullptr;
    HeadlessContext* context = headlessContextCreate(desc, &error);
    if (!context) {
        ADD_FAILURE() << "no headless GL context: " << (error ? error : "unknown reason");
        return nullptr;
    }
    screenWidth = config.width;
    screenHeight = config.height;
    aspectScale = config.aspectScale;
    aspectRatio = static_cast<float>(aspectScale * 1.7777777777777777);
    antiAlias = config.samples > 0;
    int units = 1;
    auto nextPow2 = [](int n) {
        int p = 1;
        while (p < n)
            p *= 2;
        return p;
    };
    texSpaceWidth = nextPow2(screenWidth);
    texSpaceHeight = nextPow2(static_cast<int>(pictureHeight()));
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    depthBits = bits;
    demoStarted = 1;
    plixInstallHooks();
    const int missing = plixLoadEntryPoints();
    EXPECT_EQ(missing, 0) << "GL entry points missing on the test context";
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_GE(units, 4);
    return context;
}

void GLTest::SetUp()
{
    context = openTestContext(config());
    ASSERT_NE(context, nullptr);
}

void GLTest::TearDown()
{
    headlessContextDestroy(context);
    context = nullptr;
}

std::vector<uint8_t> GLTest::readPixels(int x, int y, int width, int height)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

uint32_t GLTest::pixel(int x, int y)
{
    const auto p = readPixels(x, y, 1, 1);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void GLTest::expectNoGLError()
{
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
}
