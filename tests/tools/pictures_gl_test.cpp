// The generated logo as the demo's loader makes it into a texture: a 960 x 540 picture on a
// 1024 x 1024 canvas, alpha taken from the companion, read back from the GL.
#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"
#include "tests/gl_fixture.h"
#include "tests/tools/pictures_support.h"
#include "tools/assetgen/assetgen.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

class LoadedPictures : public GLTest
{
};

TEST_F(LoadedPictures, LogoLoadsWithLetterAlphaOnAWhiteCanvas)
{
    const fs::path dir = fs::temp_directory_path() / ("pictures_gl_test." + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(writePictures(dir.string()));
    const std::string colour = (dir / "voxa.jpg").string(), alpha = (dir / "voxa_a.jpg").string();
    const Decoded companion = decodeJpegFile(alpha);
    Texture* logo = loadJpegTexture(colour.c_str(), alpha.c_str(), 0);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 1024);
    EXPECT_EQ(logo->height, 1024);
    EXPECT_FLOAT_EQ(logo->scaleS, 960.0f / 1024.0f);
    EXPECT_FLOAT_EQ(logo->scaleT, 540.0f / 1024.0f);

    std::vector<unsigned char> texels(size_t(1024) * 1024 * 4);
    glBindTexture(GL_TEXTURE_2D, logo->name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto texel = [&](int x, int y) { return &texels[(size_t(y) * 1024 + x) * 4]; };

    // Inside every letter the texture is opaque white; around them it is transparent.
    long inked = 0, wrong = 0, clear = 0;
    for (int y = 0; y < companion.height; ++y)
        for (int x = 0; x < companion.width; ++x) {
            const unsigned char* t = texel(x, y);
            if (companion.at(x, y)[0] == 255) {
                ++inked;
                wrong += t[3] < 250 || t[0] < 235 || t[1] < 235 || t[2] < 235;
            }
            clear += t[3] < 8;
        }
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(clear, long(companion.width) * companion.height / 2);
    // Beyond the picture the canvas is opaque white.
    for (const auto& [x, y] : {std::pair{960, 0}, std::pair{0, 540}, std::pair{1023, 1023}}) {
        const unsigned char* t = texel(x, y);
        EXPECT_EQ(t[0] & t[1] & t[2] & t[3], 255) << x << "," << y;
    }
    expectNoGLError();
    // The demo keeps its textures for the whole run; a test gives its one back.
    glDeleteTextures(1, &logo->name);
    delete logo;
    fs::remove_all(dir);
}
