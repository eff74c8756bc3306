// The one drawer of the engine's screen-aligned quads: full-screen passes, pictures, the
// statistics panel and the loading bar. A quad is four corners in the order lower-left,
// lower-right, upper-right, upper-left of its rectangle, each with its texture coordinates
// taken from the same corner of a second rectangle. Passes differ in the primitive
// (GL_QUADS or GL_POLYGON, which the rasterizer splits into triangles differently) and in
// the units that get coordinates, so both are the caller's to say.
#pragma once

#include "engine/base/gl.h"

struct QuadRect {
    float left, bottom, right, top;
};

// The whole orthographic -1..1 view, and texture coordinates 0..1 over it.
inline constexpr QuadRect kScreenRect = {-1.0f, -1.0f, 1.0f, 1.0f};
inline constexpr QuadRect kUnitRect = {0.0f, 0.0f, 1.0f, 1.0f};

// Units that receive the coordinates, as a mask: bit n for texture unit n (0..3).
inline constexpr unsigned kNoCoordUnits = 0;
inline constexpr unsigned kCoordUnit0 = 1;
inline constexpr unsigned kCoordUnits01 = 3;

void drawQuad(GLenum primitive, const QuadRect& corners, const QuadRect& coords, unsigned units);

// The same corners with the coordinates issued per corner by coords(u, v, context), where
// u and v are 0 or 1: the corner's place in the rectangle.
using QuadCornerCoords = void (*)(float u, float v, const void* context);
void drawQuadWith(GLenum primitive, const QuadRect& corners, QuadCornerCoords coords, const void* context);
