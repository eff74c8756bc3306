/*
 * Reads a texture's whole level 0 back from the GL and crops it on the CPU, because glGetTexImage
 * cannot return part of an image.
 */
#include "tests/demo/scene_support.h"

#include <cstddef>

#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"

std::vector<uint8_t> textureArea(const Texture* texture, int* width, int* height)
{
    std::vector<uint8_t> all(static_cast<size_t>(texture->width) * texture->height * 4);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    *width = static_cast<int>(texture->width * texture->scaleS);
    *height = static_cast<int>(texture->height * texture->scaleT);
    std::vector<uint8_t> area;
    for (int y = 0; y < *height; ++y) {
        // Rows lie a full texture width apart: 2048 texels with scaleS 0.625 step 8192 bytes and
        // keep the first 5120.
        const uint8_t* row = all.data() + static_cast<size_t>(y) * texture->width * 4;
        area.insert(area.end(), row, row + static_cast<size_t>(*width) * 4);
    }
    return area;
}
