// The shared demo fixture: start-up resources and assets once per process.
#include "tests/demo/demo_fixture.h"

#include "demo/assets.h"
#include "engine/render/shaders.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"
#include "engine/texture/texture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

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
    if (!context)
        context = openDemoContext(screenConfig(1280, 720, 1.0f));
}

void DemoTest::TearDownTestSuite()
{
    // The context stays for the process: assets made by loadAssets live in it.
}

void DemoTest::SetUp()
{
    ASSERT_NE(context, nullptr);
}

std::vector<uint8_t> DemoTest::readFrame()
{
    std::vector<uint8_t> out(static_cast<size_t>(screenWidth) * screenHeight * 4);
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
    if (!dir || !*dir)
        return "";
    const std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(writePng(path, screenWidth, screenHeight, readFrame())) << "cannot write " << path;
    return path;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
