// The edge pass on the headless GL, checked pixel by pixel against the edge formula
// evaluated on the CPU with the GL's own sampling (linear filtering, true clamp against a
// black border), and the state it leaves behind.
#include "engine/base/gl.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/shaders.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 128;
constexpr int kHeight = 72; // 16:9, stored in 128 x 128: scaleT 0.5625, so radiusy is not a whole texel

using Image = std::vector<uint8_t>; // RGBA rows, bottom first

Image makeImage(const std::function<void(int, int, uint8_t*)>& fill)
{
    Image image(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            fill(x, y, &image[(y * kWidth + x) * 4]);
    return image;
}

// The source texture as the copy leaves it: the picture in its used area, zero elsewhere.
struct Source {
    const Image& picture;
    int width, height; // storage

    void texel(int x, int y, double out[3]) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height || x >= kWidth || y >= kHeight) {
            out[0] = out[1] = out[2] = 0; // border, or never drawn
            return;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = picture[(y * kWidth + x) * 4 + c] / 255.0;
    }
    // GL_LINEAR with GL_CLAMP: coordinates clamp to [0, 1] and the border takes part.
    void sample(double s, double t, double out[3]) const
    {
        s = std::clamp(s, 0.0, 1.0);
        t = std::clamp(t, 0.0, 1.0);
        const double u = s * width - 0.5, v = t * height - 0.5;
        const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
        const double fx = u - x0, fy = v - y0;
        double t00[3], t10[3], t01[3], t11[3];
        texel(x0, y0, t00);
        texel(x0 + 1, y0, t10);
        texel(x0, y0 + 1, t01);
        texel(x0 + 1, y0 + 1, t11);
        for (int c = 0; c < 3; ++c)
            out[c] = (t00[c] * (1 - fx) + t10[c] * fx) * (1 - fy) + (t01[c] * (1 - fx) + t11[c] * fx) * fy;
    }
};

// What the edge program's text computes for the pixel at (x, y).
double edgeValue(const Source& src, int x, int y, float scaleS, float scaleT, float bias, float scale, float cthru)
{
    const float rx = scaleS / src.width, ry = scaleT / src.height;
    const double s = (x + 0.5) / kWidth * scaleS, t = (y + 0.5) / kHeight * scaleT;
    const double sl = std::clamp(s - rx, double(rx), 1.0), tb = std::clamp(t - ry, double(ry), 1.0);
    double a[3], b[3], c[3], d[3];
    src.sample(sl, t, a);
    src.sample(s, tb, b);
    src.sample(sl, tb, c);
    src.sample(s, t, d);
    double dif = 0, diagonal = 0;
    for (int k = 0; k < 3; ++k) {
        dif += std::abs(d[k] - a[k]) + std::abs(d[k] - b[k]);
        diagonal += std::abs(d[k] - c[k]);
    }
    dif += diagonal * 0.5;
    const double bw = (d[0] + d[2] + d[1]) * 0.333;
    dif = (dif + bias) * scale;
    dif = dif + (bw - dif) * cthru;
    return std::clamp(dif, 0.0, 1.0);
}

class EdgePassTest : public GLTest
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(kWidth, kHeight, 1.0f); }
    void SetUp() override
    {
        GLTest::SetUp();
        plixInitShaders();
        loadEdgePrograms();
        source = createScreenTexture();
        resetFrameState(&clearOnly);
    }
    void TearDown() override
    {
        shaderContextDestroy(cgContext);
        cgContext = nullptr;
        glDeleteTextures(1, &source->name);
        delete source; // the demo keeps its targets; each test makes its own

        GLTest::TearDown();
    }

    // Puts the picture into the lower-left corner of the frame, where a scene leaves it.
    void drawPicture(const Image& picture)
    {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glRasterPos2f(-1, -1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    }

    Texture* source = nullptr;
};

TEST_F(EdgePassTest, MatchesTheFormulaPixelByPixel)
{
    ASSERT_FLOAT_EQ(source->scaleT, 0.5625f);
    const Image square = makeImage([](int x, int y, uint8_t* p) {
        const uint8_t v = (x >= 40 && x < 80 && y >= 20 && y < 50) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    });
    const Image gradient = makeImage([](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 2);
        p[1] = static_cast<uint8_t>(y * 3);
        p[2] = static_cast<uint8_t>(255 - x * 2);
        p[3] = 255;
    });
    const Image uniform = makeImage([](int, int, uint8_t* p) { p[0] = 100, p[1] = 150, p[2] = 200, p[3] = 255; });
    struct Case {
        const char* name;
        const Image* picture;
        float bias, scale, cthru;
    };
    const Case cases[] = {
        {"square, pure outline", &square, 0, 1, 0},
        {"square, box-field numbers", &square, 0, 1.5f, 0.1f},
        {"gradient, iris numbers", &gradient, 0, 1, 0.15f},
        {"gradient, swarm numbers", &gradient, 0, 0.5f, 0},
        {"uniform, bias and blend", &uniform, 0.2f, 0.5f, 0.5f},
        {"uniform, black", &uniform, 0, 1, 0},
    };
    for (const Case& c : cases) {
        drawPicture(*c.picture);
        edgePass(source, source, c.bias, c.scale, c.cthru);
        EXPECT_EQ(currentTarget, source);
        const auto pixels = readPixels(0, 0, kWidth, kHeight);
        const Source src{*c.picture, source->width, source->height};
        int bad = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double want = edgeValue(src, x, y, source->scaleS, source->scaleT, c.bias, c.scale, c.cthru);
                const uint8_t* p = &pixels[(y * kWidth + x) * 4];
                for (int k = 0; k < 3; ++k)
                    if (std::abs(p[k] - want * 255) > 1.0 && bad++ < 5)
                        ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << int(p[k]) << " against "
                                      << want * 255;
                if (p[3] != 255 && bad++ < 5)
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": alpha " << int(p[3]);
            }
        }
        EXPECT_EQ(bad, 0) << c.name;
    }
    // The uniform picture with bias 0 and cthru 0 is black everywhere but the clamped
    // edges, where the black border enters the neighbours.
    EXPECT_EQ(pixel(64, 36), 0x000000FFu);
}

TEST_F(EdgePassTest, LeavesMatricesAndFixedFunctionAsTheyWere)
{
    drawPicture(makeImage([](int x, int, uint8_t* p) { p[0] = p[1] = p[2] = x < 64 ? 0 : 255, p[3] = 255; }));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, -2);
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    edgePass(source, source, 0, 1, 0);
    expectNoGLError();

    GLint program = -1, mode = 0, active = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(active, GL_TEXTURE0);
    float after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], projection[i]) << i;
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], modelview[i]) << i;

    // The edge at x = 64 was found: a bright column there, black away from it.
    EXPECT_EQ(pixel(64, 36) >> 8, 0xFFFFFFu);
    EXPECT_EQ(pixel(20, 36) >> 8, 0u);

    // Fixed function draws again: a plain colour quad comes out as its colour.
    drawColourQuad(0.0f, 1.0f, 0.0f, 1.0f, 0x100);
    EXPECT_EQ(pixel(20, 36), 0x00FF00FFu);
    expectNoGLError();
}

} // namespace
