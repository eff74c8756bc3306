// Small read-back helpers shared by the render-core suites.
#pragma once

#include "engine/base/gl.h"

#include <cstdint>

// Thin wrappers that turn GL queries into values a test can compare in one expression, plus shifts
// that split a packed pixel.
inline GLint glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline bool glEnabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

inline GLboolean glBoolean(GLenum name)
{
    GLboolean value = GL_FALSE;
    glGetBooleanv(name, &value);
    return value;
}

struct ViewportBox {
    GLint x, y, width, height;
    bool operator==(const ViewportBox&) const = default;
};

inline ViewportBox glViewportBox()
{
    // GL_VIEWPORT writes four integers, so glInteger, with room for one, cannot read it.
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// Channels of a 0xRRGGBBAA pixel.
inline int red(uint32_t p)
{
    // 0x336699FF gives 0x33, which is 51.
    return int(p >> 24);
}
inline int green(uint32_t p)
{
    return int((p >> 16) & 0xFF);
}
inline int blue(uint32_t p)
{
    return int((p >> 8) & 0xFF);
}
inline int alpha(uint32_t p)
{
    return int(p & 0xFF);
}
