// Screen-sized render targets: textures of texture-space size whose scales select the
// letterboxed picture area, a chain of halved copies for the glow, and the copy of the
// lower-left corner of the frame buffer into a target.
#include "engine/graphics/texture/texture.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/hooks.h"

#include <cstdlib>

namespace
{

constexpr int kChainCapacity = 16;

void setTargetRecord(Texture* texture, int width, int height, uint32_t mode)
{
    glGenTextures(1, &texture->name);
    texture->width = width;
    texture->height = height;
    texture->mode = mode;
    // Every level shares the screen texture's scales, so 0..1 addresses the picture on
    // each of them. Products in double, stored as the record's floats.
    texture->scaleS = static_cast<float>(static_cast<double>(screenWidth) / texSpaceWidth);
    texture->scaleT = static_cast<float>(pictureHeight() / texSpaceHeight);
    texture->scaleR = 1.0f;
}

void uploadZero(const Texture* texture, GLint format, const uint8_t* zeros)
{
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
}

uint8_t* zeroBuffer()
{
    return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(texSpaceWidth) * texSpaceHeight, 4));
}

} // namespace

int colourBufferFormat()
{
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    return red + green + blue + alpha >= 32 ? GL_RGBA8 : GL_RGB8;
}

Texture* createScreenTexture()
{
    const GLint format = colourBufferFormat();
    auto* texture = new Texture{};
    uint8_t* zeros = zeroBuffer();
    setTargetRecord(texture, texSpaceWidth, texSpaceHeight, TF_NO_MIPMAP | TF_CLAMP);
    uploadZero(texture, format, zeros);
    plixAssetCreated();
    std::free(zeros);
    return texture;
}

TextureChain* createTextureChain()
{
    auto* chain = new TextureChain{};
    uint8_t* zeros = zeroBuffer();
    chain->levels = new Texture[kChainCapacity]{};
    const GLint format = colourBufferFormat();

    // Down to the last level whose sides add up to more than 5 (4 x 4 or 4 x 2); the
    // capacity bound only matters for texture spaces beyond 65536 a side.
    int w = texSpaceWidth;
    int h = texSpaceHeight;
    chain->count = 0;
    while (w + h > 5 && chain->count < kChainCapacity) {
        Texture* level = &chain->levels[chain->count];
        setTargetRecord(level, w, h, TF_NO_MIPMAP);
        uploadZero(level, format, zeros);
        w /= 2;
        h /= 2;
        ++chain->count;
    }
    std::free(zeros);
    return chain;
}

void copyFrameToTarget(const Texture* texture)
{
    bindTexture(texture, 0);
    if (!texture)
        return;
    const int width = static_cast<int>(static_cast<double>(texture->width) * texture->scaleS);
    const int height = static_cast<int>(static_cast<double>(texture->height) * texture->scaleT);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}
