// Reading a texture's levels back from GL, for the texture tests.
#pragma once

#include "engine/base/gl.h"
#include "engine/graphics/texture/texture.h"

#include <cstdint>
#include <string>
#include <vector>

struct LevelSize {
    int width;
    int height;
};

inline LevelSize levelSize(const Texture* texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, texture->name);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    return {width, height};
}

// Records live for the whole run, as in the program: tests hand them here so they stay
// reachable and the leak checker still reports what the creators themselves lose.
template <typename T> T* kept(T* record)
{
    static auto* registry = new std::vector<const void*>;
    registry->push_back(record);
    return record;
}

// RGBA bytes of one level, row 0 first.
inline std::vector<uint8_t> levelImage(const Texture* texture, int level)
{
    const LevelSize size = levelSize(texture, level);
    std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Number of levels GL holds, counting from 0 until the first empty one.
inline int levelCount(const Texture* texture)
{
    int level = 0;
    while (level < 20 && levelSize(texture, level).width > 0)
        ++level;
    return level;
}

// The text as a POSIX extended regular expression matching it literally.
inline std::string literalPattern(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}
