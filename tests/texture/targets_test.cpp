// Render targets: the screen texture's storage and scales for two window shapes, the
// halved chain, the internal format from the frame buffer's bits, the loading bar, and a
// copy that moves exactly the used area out of the lower-left corner.
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/texture/texture_readback.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Creates render targets under three frame buffer set-ups and checks their size, scales, format
// and contents by reading them back from the GL. The copy tests paint the back buffer in two
// colours, copy it into a target and count the channels that differ from the expected picture, so
// painting has to come before the copy. The fixtures differ only in their configuration: the
// default one, a 1280 x 720 screen, and a frame buffer without alpha. Several tests also set or
// read globals that the creators use, and these must be set before the creation they are meant to
// affect.
GLint internalFormat(const Texture* texture, int level = 0)
{
    glBindTexture(GL_TEXTURE_2D, texture->name);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

// Paints the back buffer: the colour outside everywhere, inside over (0, 0, width, height).
void paint(int width, int height, const float inside[4], const float outside[4])
{
    // glClear obeys the scissor box, so a box left enabled would keep the outside colour from
    // covering the whole buffer.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(outside[0], outside[1], outside[2], outside[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor origin is the lower-left corner, the same corner the copy reads from.
    glScissor(0, 0, width, height);
    glClearColor(inside[0], inside[1], inside[2], inside[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Counts texels of a level that differ from inside within the used area or from zero outside.
int wrongTexels(const Texture* texture, int level, int usedWidth, int usedHeight, const uint8_t inside[4])
{
    const LevelSize size = levelSize(texture, level);
    const std::vector<uint8_t> image = levelImage(texture, level);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const uint8_t* texel = &image[(static_cast<size_t>(y) * size.width + x) * 4];
            // A used size of 0 x 0 makes no texel count as used, so the whole level must then be
            // zero.
            const bool used = x < usedWidth && y < usedHeight;
            // Each differing channel adds one, so a single texel can add up to four; the tests
            // rely only on the result being 0.
            for (int c = 0; c < 4; ++c)
                wrong += texel[c] != (used ? inside[c] : 0);
        }
    }
    return wrong;
}

// Channels of exactly 0 or 1 become 0 or 255 without rounding, so the bytes can be compared for
// equality. The outside colour has green and alpha set, so a texel copied from beyond the used
// area differs from the zero expected there.
const float kInside[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const uint8_t kInsideBytes[4] = {255, 0, 255, 255};
const float kOutside[4] = {0.0f, 1.0f, 0.0f, 1.0f};

class TargetsFourThree : public GLTest
{
};

TEST_F(TargetsFourThree, ScreenTextureHoldsTheLetterboxedPictureAndCopiesIt)
{
    const Texture* target = kept(createScreenTexture());
    EXPECT_EQ(target->width, 1024);
    EXPECT_EQ(target->height, 1024);
    EXPECT_EQ(target->scaleS, 1.0f);
    // The picture fills 576 of the 1024 rows: 576 / 1024 = 0.5625, which a float holds exactly.
    EXPECT_EQ(target->scaleT, 0.5625f);
    EXPECT_EQ(target->scaleR, 1.0f);
    EXPECT_EQ(target->mode, TF_NO_MIPMAP | TF_CLAMP);
    EXPECT_EQ(colourBufferFormat(), GL_RGBA8);
    EXPECT_EQ(internalFormat(target), GL_RGBA8);
    EXPECT_EQ(levelCount(target), 1);
    // The storage has to start as zeros, because the copy check below expects zeros wherever the
    // copy did not write.
    EXPECT_EQ(levelImage(target, 0), std::vector<uint8_t>(1024 * 1024 * 4, 0));

    // The pass drew 1024 x 576 into the lower-left corner; nothing above it may arrive.
    paint(1024, 576, kInside, kOutside);
    copyFrameToTarget(target);
    EXPECT_EQ(wrongTexels(target, 0, 1024, 576, kInsideBytes), 0);
    // The copy binds like any bind: the target's own mode decides its parameters.
    GLint wrap = 0;
    // This reads whichever texture is bound, so it has to run before another one is bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
    expectNoGLError();
}

TEST_F(TargetsFourThree, ChainsHalveDownToTheLastLevelAboveFiveTexelsOfSides)
{
    struct Case {
        int texWidth, texHeight, levels, lastWidth, lastHeight;
    };
    // A chain ends at the last level whose width plus height exceeds 5. For 1024 x 512 that is
    // level 8, 4 x 2 with a sum of 6; the next would be 2 x 1 with a sum of 3, so there are 9
    // levels.
    const Case cases[] = {{1024, 1024, 9, 4, 4}, {1024, 512, 9, 4, 2}, {2048, 1024, 10, 4, 2}, {8, 8, 2, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texWidth << "x" << c.texHeight);
        // Both creators take their size from these globals, so they are set before either call.
        texSpaceWidth = c.texWidth;
        texSpaceHeight = c.texHeight;
        const Texture* screen = kept(createScreenTexture());
        const TextureChain* chain = kept(createTextureChain());
        // A wrong count stops the test here, before the expected count is used as an index into
        // the levels.
        ASSERT_EQ(chain->count, c.levels);
        for (int k = 0; k < chain->count; ++k) {
            const Texture& level = chain->levels[k];
            EXPECT_EQ(level.width, c.texWidth >> k) << "level " << k;
            EXPECT_EQ(level.height, c.texHeight >> k) << "level " << k;
            EXPECT_EQ(level.mode, TF_NO_MIPMAP) << "level " << k;
            // Halving the storage and the picture together keeps the used fraction the same, so
            // each level is compared with the screen texture's scales rather than with numbers for
            // each case.
            EXPECT_EQ(level.scaleS, screen->scaleS) << "level " << k;
            EXPECT_EQ(level.scaleT, screen->scaleT) << "level " << k;
            EXPECT_EQ(level.scaleR, 1.0f) << "level " << k;
            const LevelSize stored = levelSize(&level, 0);
            EXPECT_EQ(stored.width, level.width) << "level " << k;
            EXPECT_EQ(stored.height, level.height) << "level " << k;
            EXPECT_EQ(internalFormat(&level), GL_RGBA8) << "level " << k;
        }
        EXPECT_EQ(chain->levels[c.levels - 1].width, c.lastWidth);
        EXPECT_EQ(chain->levels[c.levels - 1].height, c.lastHeight);
        // Distinct texture objects, every one black with alpha 0.
        for (int k = 1; k < chain->count; ++k)
            EXPECT_NE(chain->levels[k].name, chain->levels[k - 1].name);
        const Texture& smallest = chain->levels[c.levels - 1];
        EXPECT_EQ(levelImage(&smallest, 0),
                  std::vector<uint8_t>(static_cast<size_t>(smallest.width) * smallest.height * 4, 0));
    }
    expectNoGLError();
}

TEST_F(TargetsFourThree, CopyIntoAChainLevelTakesThatLevelsShareOfThePicture)
{
    const TextureChain* chain = kept(createTextureChain());
    ASSERT_GE(chain->count, 3);
    // Level 2: 256 x 256 storage, the picture divided by 4: 256 x 144.
    const Texture* level = &chain->levels[2];
    paint(256, 144, kInside, kOutside);
    copyFrameToTarget(level);
    EXPECT_EQ(wrongTexels(level, 0, 256, 144, kInsideBytes), 0);
    // The other levels are untouched.
    EXPECT_EQ(wrongTexels(&chain->levels[3], 0, 0, 0, kInsideBytes), 0);
    expectNoGLError();
}

TEST_F(TargetsFourThree, EveryCreationButTheChainAdvancesTheLoadingBar)
{
    demoStarted = 0;
    // The counter is compared with its value at this point, so steps counted earlier do not
    // matter.
    const int start = loadingSteps;
    kept(createScreenTexture());
    EXPECT_EQ(loadingSteps, start + 1);
    kept(createTextureChain());
    // The chain adds nothing, however many levels it creates; the three creations that follow add
    // one each, from start + 1 to start + 4.
    EXPECT_EQ(loadingSteps, start + 1);
    kept(createSolidTexture(4, 4, 1, 2, 3, 4, 0));
    kept(createEmptyTexture(4, 4, TF_NO_MIPMAP));
    kept(createNoiseTexture(4, 4, 0));
    EXPECT_EQ(loadingSteps, start + 4);
    // Once the demo has started, creating a texture no longer moves the bar.
    demoStarted = 1;
    kept(createScreenTexture());
    EXPECT_EQ(loadingSteps, start + 4);
}

class TargetsSixteenNine : public GLTest
{
  protected:
    GLFixtureConfig config() const override { return screenConfig(1280, 720, 1.0f); }
};

TEST_F(TargetsSixteenNine, ScreenTextureAndChainFor1280By720)
{
    const Texture* target = kept(createScreenTexture());
    EXPECT_EQ(target->width, 2048);
    EXPECT_EQ(target->height, 1024);
    // The sides are the powers of two that hold 1280 x 720: 1280 / 2048 = 0.625 and 720 / 1024 =
    // 0.703125.
    EXPECT_EQ(target->scaleS, 0.625f);
    EXPECT_EQ(target->scaleT, 0.703125f);
    const TextureChain* chain = kept(createTextureChain());
    EXPECT_EQ(chain->count, 10);
    // Level 9 is 2048 >> 9 = 4 by 1024 >> 9 = 2.
    EXPECT_EQ(chain->levels[9].width, 4);
    EXPECT_EQ(chain->levels[9].height, 2);

    paint(1280, 720, kInside, kOutside);
    copyFrameToTarget(target);
    EXPECT_EQ(wrongTexels(target, 0, 1280, 720, kInsideBytes), 0);
    expectNoGLError();
}

class TargetsWithoutAlpha : public GLTest
{
  protected:
    GLFixtureConfig config() const override
    {
        GLFixtureConfig c;
        // Only the alpha request changes; the other settings keep the fixture's defaults.
        c.alphaBits = 0;
        return c;
    }
};

TEST_F(TargetsWithoutAlpha, TargetsDropAlphaWhenTheFrameBufferHasNone)
{
    // Starting from -1 keeps a query that writes nothing from passing as a frame buffer without
    // alpha. The check is needed because the bits asked for are only a request, and the formats
    // below depend on the bits actually given.
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_EQ(alphaBits, 0) << "the fixture did not give a frame buffer without alpha";
    EXPECT_EQ(colourBufferFormat(), GL_RGB8);
    const Texture* target = kept(createScreenTexture());
    EXPECT_EQ(internalFormat(target), GL_RGB8);
    const TextureChain* chain = kept(createTextureChain());
    EXPECT_EQ(internalFormat(&chain->levels[0]), GL_RGB8);
    // Read back as RGBA, a texture without alpha reports it as 1.
    const std::vector<uint8_t> image = levelImage(target, 0);
    EXPECT_EQ((std::vector<uint8_t>(image.begin(), image.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 255}));
}

} // namespace
