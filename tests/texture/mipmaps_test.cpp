// The procedural creators and both mip builders: the sinc kernel, the gamma-aware halving
// with its dark zero-padded borders, the level chains, the box filter's rounding, and the
// noise image's dependence on the shared generator.
#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/base/mathx.h"
#include "engine/base/scratch.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/texture/texture_readback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

TEST(SincKernel, WeightsAreTheWindowedSincNormalised)
{
    const float expected[8] = {-0.000391f, 0.000587f,  0.012856f, 0.004049f,
                               -0.052123f, -0.041122f, 0.163414f, 0.412730f};
    float k[16];
    sincMipKernel(k);
    float sum = 0.0f;
    for (int t = 0; t < 8; ++t) {
        EXPECT_NEAR(k[t], expected[t], 5e-7) << "tap " << t;
        EXPECT_EQ(k[15 - t], k[t]) << "tap " << t;
    }
    for (float weight : k)
        sum += weight;
    EXPECT_NEAR(sum, 1.0f, 1e-6);
}

class Mipmaps : public GLTest
{
  protected:
    // A bound texture object to build levels into; the record only names it.
    Texture boundTexture(int width, int height)
    {
        Texture texture{};
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        texture.width = width;
        texture.height = height;
        texture.scaleS = texture.scaleT = texture.scaleR = 1.0f;
        return texture;
    }
};

TEST_F(Mipmaps, SincLevelsHalveDownToOneByOne)
{
    struct Case {
        int width, height;
        std::vector<LevelSize> levels;
    };
    const Case cases[] = {
        {256, 256, {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {4, 1, {{4, 1}, {2, 1}, {1, 1}}},
        {1, 4, {{1, 4}, {1, 2}, {1, 1}}},
        {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {1, 1, {{1, 1}}},
    };
    const void* top = tempmalloc(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Texture texture = boundTexture(c.width, c.height);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4, 255);
        buildSincMipmaps(c.width, c.height, pixels.data());
        ASSERT_EQ(levelCount(&texture), static_cast<int>(c.levels.size()));
        for (size_t level = 0; level < c.levels.size(); ++level) {
            const LevelSize size = levelSize(&texture, static_cast<int>(level));
            EXPECT_EQ(size.width, c.levels[level].width) << "level " << level;
            EXPECT_EQ(size.height, c.levels[level].height) << "level " << level;
        }
        // Level 0 is the caller's image as given.
        EXPECT_EQ(levelImage(&texture, 0), std::vector<uint8_t>(pixels.size(), 255));
    }
    // The scratch buffers are given back.
    EXPECT_EQ(tempmalloc(0), top);
    expectNoGLError();
}

TEST_F(Mipmaps, WhiteKeepsItsInteriorAndDarkensAtThePaddedBorder)
{
    // 2 x 2 white: both passes see only taps 7 and 8 (0.41273 each), so the level is
    // 0.825^2 of white: colour through the square root, alpha linearly.
    {
        const Texture texture = boundTexture(2, 2);
        std::vector<uint8_t> pixels(2 * 2 * 4, 255);
        buildSincMipmaps(2, 2, pixels.data());
        EXPECT_EQ(levelImage(&texture, 1), (std::vector<uint8_t>{211, 211, 211, 174}));
    }
    // 4 x 1: filtered horizontally only; taps 5 to 8 fall inside, 0.947753 of white.
    {
        const Texture texture = boundTexture(4, 1);
        std::vector<uint8_t> pixels(4 * 4, 255);
        buildSincMipmaps(4, 1, pixels.data());
        EXPECT_EQ(levelImage(&texture, 1), (std::vector<uint8_t>{249, 249, 249, 242, 249, 249, 249, 242}));
    }
    // 64 x 64: where all 16 taps fall inside, white stays white; the edge row is darker.
    {
        const Texture texture = boundTexture(64, 64);
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        buildSincMipmaps(64, 64, pixels.data());
        const std::vector<uint8_t> level1 = levelImage(&texture, 1);
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(level1[(y * 32 + x) * 4 + c], 255) << x << "," << y << " channel " << c;
        EXPECT_LT(level1[(16 * 32 + 0) * 4 + 0], 255);
        EXPECT_LT(level1[(0 * 32 + 16) * 4 + 3], 255);
        EXPECT_LT(level1[(31 * 32 + 31) * 4 + 0], level1[(31 * 32 + 16) * 4 + 0]);
    }
}

TEST_F(Mipmaps, ChannelsAreHalvedOneAfterTheOtherWithoutMixing)
{
    // Each channel is converted in place into the smaller layout while the later ones
    // still hold the previous level; a mix-up of layouts or bytes shows in the interior.
    const int size = 64;
    const Texture texture = boundTexture(size, size);
    std::vector<uint8_t> pixels(size * size * 4);
    for (int i = 0; i < size * size; ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 0;
        pixels[i * 4 + 2] = 128;
        pixels[i * 4 + 3] = 64;
    }
    buildSincMipmaps(size, size, pixels.data());
    for (int level : {1, 2}) {
        const int side = size >> level;
        const std::vector<uint8_t> image = levelImage(&texture, level);
        const uint8_t* centre = &image[(static_cast<size_t>(side / 2) * side + side / 2) * 4];
        EXPECT_EQ((std::vector<uint8_t>(centre, centre + 4)), (std::vector<uint8_t>{255, 0, 128, 64}))
            << "level " << level;
    }
}

TEST_F(Mipmaps, ColourIsFilteredAsSquaredIntensityAndAlphaLinearly)
{
    // Columns alternate 0 and 255 in every channel, so the odd taps, half the kernel's
    // weight, see white. Alpha, filtered linearly, becomes 0.5 of 255.9 (127); colour,
    // filtered as squared intensity, its square root: 0.7071 of 255.9 (180).
    const int size = 32;
    const Texture texture = boundTexture(size, size);
    std::vector<uint8_t> pixels(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(y * size + x) * 4 + c] = (x % 2) ? 255 : 0;
    buildSincMipmaps(size, size, pixels.data());
    const std::vector<uint8_t> level1 = levelImage(&texture, 1);
    const uint8_t* interior = &level1[(8 * 16 + 8) * 4];
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(interior[c], 180) << "channel " << c;
    EXPECT_EQ(interior[3], 127);
}

TEST_F(Mipmaps, BoxFilterRoundsTheAverageOfEachTwoByTwoBlock)
{
    // Block sums 0+0+0+1 = 1, 1+1+0+0 = 2, 2+2+1+1 = 6 and 255 * 4 give 0, 1, 2 and 255:
    // (sum + 2) / 4, not a truncated or a floating average.
    const uint8_t blockValues[4][4] = {{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 2, 1, 1}, {255, 255, 255, 255}};
    const uint8_t expectedLevel1[4] = {0, 1, 2, 255};
    Texture texture = boundTexture(4, 4);
    texture.mode = 0;
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int block = 0; block < 4; ++block) {
        const int bx = (block % 2) * 2, by = (block / 2) * 2;
        for (int i = 0; i < 4; ++i) {
            const int x = bx + i % 2, y = by + i / 2;
            for (int c = 0; c < 4; ++c)
                pixels[(y * 4 + x) * 4 + c] = blockValues[block][i];
        }
    }
    const std::vector<uint8_t> original = pixels;
    uploadTextureImage(&texture, pixels.data());

    EXPECT_EQ(levelImage(&texture, 0), original);
    const std::vector<uint8_t> level1 = levelImage(&texture, 1);
    for (int block = 0; block < 4; ++block)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(level1[block * 4 + c], expectedLevel1[block]) << "block " << block;
    // (0 + 1 + 2 + 255 + 2) / 4 = 65.
    EXPECT_EQ(levelImage(&texture, 2), (std::vector<uint8_t>{65, 65, 65, 65}));
    EXPECT_EQ(levelCount(&texture), 3);

    // The upload binds through bindTexture, which sets the filters from the mode.
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);

    // Without mip levels only level 0 is replaced, and the buffer is left alone.
    Texture flat = boundTexture(4, 4);
    flat.mode = TF_NO_MIPMAP;
    pixels = original;
    uploadTextureImage(&flat, pixels.data());
    EXPECT_EQ(pixels, original);
    EXPECT_EQ(levelCount(&flat), 1);
    expectNoGLError();
}

TEST_F(Mipmaps, SolidAndEmptyTexturesCarryTheirFillAndTheirMode)
{
    const Texture* white = kept(createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP));
    EXPECT_EQ(white->mode, TF_NO_MIPMAP);
    EXPECT_EQ(white->width, 1);
    EXPECT_EQ(white->height, 1);
    EXPECT_EQ(levelCount(white), 1);
    EXPECT_EQ(levelImage(white, 0), (std::vector<uint8_t>{255, 255, 255, 255}));

    const Texture* solid = kept(createSolidTexture(8, 8, 10, 20, 30, 40, RF_BLEND_ADD | TF_CLAMP));
    EXPECT_EQ(solid->mode, 0u);
    EXPECT_EQ(solid->scaleS, 1.0f);
    EXPECT_EQ(solid->scaleT, 1.0f);
    EXPECT_EQ(solid->scaleR, 1.0f);
    EXPECT_EQ(levelCount(solid), 4);
    const std::vector<uint8_t> level0 = levelImage(solid, 0);
    for (size_t i = 0; i < level0.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(level0.begin() + i, level0.begin() + i + 4)),
                  (std::vector<uint8_t>{10, 20, 30, 40}));

    const Texture* empty = kept(createEmptyTexture(512, 512, TF_NO_MIPMAP));
    EXPECT_EQ(empty->mode, TF_NO_MIPMAP);
    EXPECT_EQ(levelImage(empty, 0), std::vector<uint8_t>(512 * 512 * 4, 0));
    expectNoGLError();
}

TEST_F(Mipmaps, SizesOutsideOneTo65536AreRefusedWithAWhiteTexelInstead)
{
    setenv("FUCK_PLIX", "1", 1);
    struct Case {
        int width, height;
        const char* message;
    };
    const Case cases[] = {{131072, 1, "bad texture size: 131072x1 (1 to 65536 texels a side)"},
                          {4, 65537, "bad texture size: 4x65537 (1 to 65536 texels a side)"},
                          {0, 4, "bad texture size: 0x4 (1 to 65536 texels a side)"},
                          {-8, -8, "bad texture size: -8x-8 (1 to 65536 texels a side)"}};
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << c.message << " kind " << kind);
            const Texture* texture = kept(kind == 0   ? createNoiseTexture(c.width, c.height, 0)
                                          : kind == 1 ? createSolidTexture(c.width, c.height, 1, 2, 3, 4, 0)
                                                      : createEmptyTexture(c.width, c.height, 0));
            EXPECT_STREQ(lastMessage.text, c.message);
            EXPECT_EQ(texture->width, 1);
            EXPECT_EQ(levelImage(texture, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
        }
    }
    unsetenv("FUCK_PLIX");
}

TEST_F(Mipmaps, ATextureTheGLRefusesIsFatalNotALoadedTexture)
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    ASSERT_LE(side * 2, 65536) << "the GL takes every size the creators allow";
    setenv("FUCK_PLIX", "1", 1);
    const std::string message = "error creating a " + std::to_string(side * 2) + "x1 texture (GL_INVALID_VALUE)";
    for (RenderFlags flags : {RenderFlags(0), RenderFlags(TF_NO_MIPMAP)}) {
        SCOPED_TRACE(flags);
        const int before = lastMessage.count;
        const Texture* texture = kept(createSolidTexture(side * 2, 1, 1, 2, 3, 4, flags));
        EXPECT_EQ(lastMessage.count, before + 1);
        EXPECT_EQ(lastMessage.text, message);
        EXPECT_EQ(texture->width, 1);
        EXPECT_EQ(levelImage(texture, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    }
    // An error left by earlier drawing is not taken for the creation's own.
    glEnable(0xFFFF);
    const int before = lastMessage.count;
    const Texture* fine = kept(createSolidTexture(4, 4, 9, 9, 9, 9, 0));
    EXPECT_EQ(lastMessage.count, before);
    EXPECT_EQ(levelImage(fine, 0)[0], 9);
    unsetenv("FUCK_PLIX");
    expectNoGLError();
}

TEST_F(Mipmaps, NoiseDependsOnlyOnTheGeneratorState)
{
    randomState = 12345;
    const Texture* first = kept(createNoiseTexture(16, 16, TF_NO_MIPMAP));
    const uint32_t after = randomState;
    randomState = 12345;
    const Texture* second = kept(createNoiseTexture(16, 16, TF_NO_MIPMAP));
    EXPECT_EQ(randomState, after);
    const std::vector<uint8_t> image = levelImage(first, 0);
    EXPECT_EQ(levelImage(second, 0), image);

    // Two draws per pixel, the integer first: grey from its low byte, alpha from the float.
    randomState = 12345;
    const uint8_t grey = static_cast<uint8_t>(randomInt() & 0xFF);
    const uint8_t alpha = static_cast<uint8_t>(static_cast<int>(randomFloat() * 255.0f));
    for (int i = 2; i < 16 * 16 * 2; ++i)
        randomInt();
    EXPECT_EQ(randomState, after);
    EXPECT_EQ((std::vector<uint8_t>(image.begin(), image.begin() + 4)),
              (std::vector<uint8_t>{grey, grey, grey, alpha}));

    // Another state, another image.
    randomState = 54321;
    const Texture* third = kept(createNoiseTexture(16, 16, TF_NO_MIPMAP));
    EXPECT_NE(levelImage(third, 0), image);

    // The system's own call: 256 x 256 with the full sinc chain.
    const Texture* noise = kept(createNoiseTexture(256, 256, 0));
    EXPECT_EQ(levelCount(noise), 9);
}

} // namespace
