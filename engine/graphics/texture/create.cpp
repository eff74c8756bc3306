// Procedural textures (noise, one solid colour, all zero) and the power-of-two rounding.
// The caller gives power-of-two sizes; the image goes up through the engine's own sinc
// mip builder unless the texture is made without mip levels.
#include "engine/graphics/texture/texture.h"

#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/base/hooks.h"
#include "engine/base/mathx.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kMaxTextureSize = 65536;

bool validSize(int width, int height)
{
    if (width >= 1 && height >= 1 && width <= kMaxTextureSize && height <= kMaxTextureSize)
        return true;
    plixFatalf("bad texture size: %dx%d (1 to %d texels a side)", width, height, kMaxTextureSize);
    return false;
}

// An RGBA buffer for a procedural texture; null (after the fatal message) when the size
// is out of range or the memory cannot be had.
uint8_t* newImage(int width, int height)
{
    if (!validSize(width, height))
        return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels)
        plixFatalf("out of memory for a %dx%d texture", width, height);
    return pixels;
}

Texture* placeholder();

// Turns a filled buffer into a texture; takes ownership of pixels. An upload the GL
// refuses (a size it cannot hold, no memory) ends in a fatal error, not in a texture that
// draws as nothing.
Texture* finishTexture(int width, int height, RenderFlags flags, uint8_t* pixels)
{
    // Drawing code leaves GL errors alone; clear older ones so the check below is ours.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    auto* texture = new Texture{};
    glGenTextures(1, &texture->name);
    texture->width = width;
    texture->height = height;
    texture->scaleS = 1.0f;
    texture->scaleT = 1.0f;
    texture->scaleR = 1.0f;
    texture->mode = flags & TEXTURE_CREATE_MASK;

    glBindTexture(GL_TEXTURE_2D, texture->name);
    if (texture->mode & TF_NO_MIPMAP) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        buildSincMipmaps(width, height, pixels);
    }
    std::free(pixels);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        plixFatalf("error creating a %dx%d texture (%s)", width, height, glErrorName(error));
        glDeleteTextures(1, &texture->name);
        if (width == 1 && height == 1) {
            // The placeholder itself failed: the default texture stands in.
            texture->name = 0;
            return texture;
        }
        delete texture;
        return placeholder();
    }
    plixAssetCreated();
    return texture;
}

// What a failed creation hands back, so callers that keep going (FUCK_PLIX) bind
// something valid.
Texture* placeholder()
{
    return createSolidTexture(1, 1, 255, 255, 255, 255, TF_NO_MIPMAP);
}

} // namespace

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n && power < (1 << 30))
        power *= 2;
    return power;
}

Texture* createNoiseTexture(int width, int height, RenderFlags flags)
{
    uint8_t* pixels = newImage(width, height);
    if (!pixels)
        return placeholder();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        // Two draws per pixel, integer first: the image depends on the generator's
        // state, and so does every number drawn after it.
        const auto grey = static_cast<uint8_t>(randomInt() & 0xFF);
        const float alpha = randomFloat() * 255.0f;
        pixels[i * 4 + 0] = grey;
        pixels[i * 4 + 1] = grey;
        pixels[i * 4 + 2] = grey;
        pixels[i * 4 + 3] = static_cast<uint8_t>(static_cast<int>(alpha) & 0xFF);
    }
    return finishTexture(width, height, flags, pixels);
}

Texture* createSolidTexture(int width, int height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                            RenderFlags flags)
{
    uint8_t* pixels = newImage(width, height);
    if (!pixels)
        return placeholder();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        pixels[i * 4 + 0] = red;
        pixels[i * 4 + 1] = green;
        pixels[i * 4 + 2] = blue;
        pixels[i * 4 + 3] = alpha;
    }
    return finishTexture(width, height, flags, pixels);
}

Texture* createEmptyTexture(int width, int height, RenderFlags flags)
{
    uint8_t* pixels = newImage(width, height);
    if (!pixels)
        return placeholder();
    std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return finishTexture(width, height, flags, pixels);
}
