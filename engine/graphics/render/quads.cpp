/*
 * Walks one fixed table of unit corners in immediate mode, turning each into a position and either
 * table-driven or callback-issued texture coordinates.
 */
#include "engine/graphics/render/quads.h"

namespace
{

struct Corner {
    float u, v;
};

constexpr Corner kCorners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// Selects an edge instead of interpolating, so rectangle values pass through unrounded; u is
// exactly 0 or 1.
float across(float u, float low, float high)
{
    return u == 0.0f ? low : high;
}

} // namespace

void drawQuad(GLenum primitive, const QuadRect& corners, const QuadRect& coords, unsigned units)
{
    glBegin(primitive);
    for (const Corner& c : kCorners) {
        const float s = across(c.u, coords.left, coords.right);
        const float t = across(c.v, coords.bottom, coords.top);
        // Coordinates must precede glVertex2f, which latches them.
        for (unsigned unit = 0; unit < 4; ++unit)
            if (units & (1u << unit))
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB + unit, s, t);
        glVertex2f(across(c.u, corners.left, corners.right), across(c.v, corners.bottom, corners.top));
    }
    glEnd();
}

void drawQuadWith(GLenum primitive, const QuadRect& corners, QuadCornerCoords coords, const void* context)
{
    glBegin(primitive);
    for (const Corner& c : kCorners) {
        // Runs between glBegin and glEnd, so the callback may issue only per-vertex calls.
        coords(c.u, c.v, context);
        glVertex2f(across(c.u, corners.left, corners.right), across(c.v, corners.bottom, corners.top));
    }
    glEnd();
}
