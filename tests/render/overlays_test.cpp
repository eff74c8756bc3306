// Pictures and the glow on a real context: orientation of file pictures and frame
// copies, which chain levels the glow composes, how it blends them, and what buildGlow
// leaves in each level.
#include "engine/graphics/render/overlays.h"

#include "engine/base/gl.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/render/core_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr uint32_t RED = 0xFF0000FF, GREEN = 0x00FF00FF, BLUE = 0x0000FFFF, WHITE = 0xFFFFFFFF;

// 256 x 256 at 4:3: picture area rows 32 to 223, chain levels with scaleT 0.75.
class Overlay : public GLTest
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(256, 256, 0.75f); }

    void SetUp() override
    {
        GLTest::SetUp();
        chain = createTextureChain();
    }

    void TearDown() override
    {
        delete[] chain->levels;
        delete chain;
        GLTest::TearDown();
    }

    static void fillLevel(const Texture& level, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        std::vector<uint8_t> texels(size_t(level.width) * level.height * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
            texels[i + 3] = a;
        }
        glBindTexture(GL_TEXTURE_2D, level.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, level.width, level.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }

    // Texel (x, y) of a level as 0xRRGGBBAA; y counts from the bottom row.
    static uint32_t texel(const Texture& level, int x, int y)
    {
        std::vector<uint8_t> texels(size_t(level.width) * level.height * 4);
        glBindTexture(GL_TEXTURE_2D, level.name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const uint8_t* p = &texels[(size_t(y) * level.width + x) * 4];
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }

    // A 2 x 2 picture without mip levels; rows as given, first row at t = 0.
    static Texture smallTexture(const uint32_t (&rows)[2][2], uint32_t mode)
    {
        uint8_t texels[16];
        for (int i = 0; i < 4; ++i) {
            const uint32_t c = rows[i / 2][i % 2];
            texels[4 * i] = uint8_t(c >> 24);
            texels[4 * i + 1] = uint8_t(c >> 16);
            texels[4 * i + 2] = uint8_t(c >> 8);
            texels[4 * i + 3] = uint8_t(c);
        }
        Texture texture{0, 1.0f, 1.0f, 1.0f, 2, 2, mode};
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return texture;
    }

    // Pixel at normalised device coordinates of the picture area.
    uint32_t at(float x, float y) { return pixel(int((x + 1.0f) * 128.0f), 32 + int((y + 1.0f) * 96.0f)); }

    TextureChain* chain = nullptr;
};

TEST_F(Overlay, PictureIsUprightWithTopRowAtTZero)
{
    const Texture picture = smallTexture({{RED, GREEN}, {BLUE, WHITE}}, TF_NO_MIPMAP);
    struct Case {
        float alpha;
        RenderFlags flags;
        int level;
    };
    for (const Case c : {Case{1.0f, 0, 255}, Case{0.5f, RF_BLEND_ADD, 128}}) {
        SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        drawPicture(&picture, c.alpha, c.flags | TF_NEAREST);
        EXPECT_EQ(red(at(-0.5f, 0.5f)), c.level) << "top left is the first texel";
        EXPECT_EQ(green(at(0.5f, 0.5f)), c.level) << "top right";
        EXPECT_EQ(blue(at(-0.5f, -0.5f)), c.level) << "bottom left";
        EXPECT_EQ(at(0.5f, -0.5f) >> 8, uint32_t(c.level * 0x10101)) << "bottom right";
        EXPECT_EQ(pixel(128, 10), 0u) << "the bars stay empty";
        EXPECT_EQ(pixel(128, 240), 0u);
        EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), 0);
    }
}

// A frame copy has its bottom row at t = 0; scaled by a half, it fills the middle half and
// a band of clamped edge texels out to 0.75.
TEST_F(Overlay, ScaledFrameCopyIsUprightAndFramedByItsEdges)
{
    const Texture copy = smallTexture({{RED, GREEN}, {BLUE, WHITE}}, TF_NO_MIPMAP | TF_CLAMP);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawScaledPicture(&copy, 1.0f, 0.5f, 0.5f, 1.0f, TF_NEAREST);
    struct Probe {
        float x, y;
        uint32_t expected;
    };
    const Probe probes[] = {
        {-0.25f, -0.25f, RED}, {0.25f, -0.25f, GREEN}, {-0.25f, 0.25f, BLUE}, {0.25f, 0.25f, WHITE},
        {0.6f, 0.6f, WHITE},   {-0.6f, -0.6f, RED},    {0.6f, -0.1f, GREEN},  {0.8f, 0.8f, 0u},
        {0.0f, -0.8f, 0u},     {-0.9f, 0.0f, 0u},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
}

// Level i holds red 2^i, so the composed red channel is the set of levels drawn.
TEST_F(Overlay, GlowLeavesOutLevelsOneToSkip)
{
    ASSERT_EQ(chain->count, 7) << "256 x 256 texture space: 256 down to 4";
    for (int i = 0; i < chain->count; ++i)
        fillLevel(chain->levels[i], uint8_t(1 << i), 0, 0, 255);
    struct Case {
        int skip;
        int drawn;
    };
    for (const Case c : {Case{0, 0x7F}, Case{1, 0x7D}, Case{3, 0x71}, Case{6, 0x01}, Case{40, 0x01}}) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawGlow(chain, 1.0f, c.skip, 0);
        EXPECT_EQ(red(pixel(128, 128)), c.drawn) << "skip " << c.skip;
        EXPECT_EQ(pixel(128, 16), 0u) << "the screen is cleared first";
        EXPECT_EQ(currentTarget, nullptr);
    }
}

TEST_F(Overlay, GlowBlendsLaterLevelsByItsWord)
{
    fillLevel(chain->levels[0], 255, 0, 0, 255);
    for (int i = 1; i < chain->count; ++i)
        fillLevel(chain->levels[i], 0, 0, 0, 0);
    fillLevel(chain->levels[2], 0, 255, 0, 128);
    struct Case {
        RenderFlags flags;
        int red, green;
    };
    // Added: both at full strength. Alpha-blended: level 2 covers level 0 by half, and the
    // transparent levels are discarded.
    for (const Case c : {Case{0, 255, 255}, Case{RF_BLEND_ALPHA, 127, 128}}) {
        drawGlow(chain, 1.0f, 1, c.flags);
        const uint32_t p = pixel(128, 128);
        EXPECT_NEAR(red(p), c.red, 1) << "flags 0x" << std::hex << c.flags;
        EXPECT_NEAR(green(p), c.green, 1) << "flags 0x" << std::hex << c.flags;
    }
}

// A uniform grey frame: level 1 is tinted and raised to the power squarings + 1, every
// later level repeats level 1, and the last level is filled too.
TEST_F(Overlay, BuildGlowFillsEveryLevel)
{
    const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    for (int squarings : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "squarings " << squarings);
        for (int i = 0; i < chain->count; ++i)
            fillLevel(chain->levels[i], 0, 0, 0, 0);
        glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        buildGlow(chain, squarings, 1.0f, 2, tint);

        EXPECT_EQ(currentTarget, &chain->levels[chain->count - 1]);
        EXPECT_EQ(texel(chain->levels[0], 128, 96), 0x808080FFu);
        const double power = squarings + 1;
        const int expectedRed = int(std::lround(255.0 * std::pow(128 / 255.0, power)));
        const int expectedGreen = int(std::lround(255.0 * std::pow(64 / 255.0, power)));
        for (int i = 1; i < chain->count; ++i) {
            const Texture& level = chain->levels[i];
            const uint32_t t = texel(level, level.width / 2, int(level.height * 0.75f / 2));
            EXPECT_NEAR(red(t), expectedRed, 2) << "level " << i;
            EXPECT_NEAR(green(t), expectedGreen, 2) << "level " << i;
        }
        currentTarget = nullptr;
    }
}

// 256 x 256 at 16:9: scales 1, so a radius of r texels moves the picture by r rows.
class GlowShift : public Overlay
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(256, 256, 1.0f); }
};

// One tap at angle 0 samples (0, radius / height) above each texel, unblended: each level
// is a half-size copy of the one above whose content has moved down by radius rows.
TEST_F(GlowShift, OneTapCopiesEachLevelShifted)
{
    const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    for (int i = 0; i < chain->count; ++i)
        fillLevel(chain->levels[i], 0, 0, 0, 0);
    // The lower half of the frame white, the upper half black.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 256, 128);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    buildGlow(chain, 0, 8.0f, 1, tint);

    // Level 1: the edge at row 64 moves to 56, tinted.
    EXPECT_EQ(texel(chain->levels[1], 64, 55), 0xFF8040FFu);
    EXPECT_EQ(texel(chain->levels[1], 64, 56), 0u);
    // Level 2: 56 halves to 28 and moves to 20; not tinted again.
    EXPECT_EQ(texel(chain->levels[2], 32, 19), 0xFF8040FFu);
    EXPECT_EQ(texel(chain->levels[2], 32, 20), 0u);
}

} // namespace
