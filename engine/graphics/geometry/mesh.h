// Triangle meshes compiled once into a display list: smooth or flat normals, texture
// coordinates and colours derived from the normals, texture-seam repair, and the draw
// call that scenes use. A mesh and its arrays live until the process ends.
#pragma once

#include "engine/graphics/render/flags.h"

#include <cstdint>

struct Mesh {
    uint32_t displayList;
    int32_t numVertices;
    int32_t numTriangles;
    const int32_t* triangles;       // 3 per triangle, drawing order
    const float* positions;         // 3 per vertex
    float* normals;                 // 3 per vertex, unit length, owned by the mesh
    const float* texCoords;         // 3 per vertex (s, t, r) or null
    const float* colours;           // 3 per vertex or null
    const int32_t* normalTriangles; // replaces triangles for normal accumulation, or null
    const int32_t* sharedNormals;   // (target, source) pairs, or null
    int32_t numSharedNormals;
};

// The arrays passed in are kept by reference; the caller must leave them alone afterwards.
Mesh* buildMesh(const int32_t* triangles, const float* positions, const float* texCoords, const float* colours,
                const int32_t* normalTriangles, const int32_t* sharedNormals, int32_t numVertices, int32_t numTriangles,
                int32_t numSharedNormals, RenderFlags flags);
void drawMesh(const Mesh* mesh, RenderFlags flags);

// Unit normal (p0 - p2) x (p1 - p2), outwards for a counter-clockwise triangle. A triangle
// without area (or so thin that 1 / length overflows a float) gives (0, 0, 0), so it
// contributes nothing to the vertex normals around it.
void faceNormal(const float* p0, const float* p1, const float* p2, float* out);

// Sums the unit face normals at each corner and normalises. A vertex whose sum stays zero
// (unreferenced, or touched only by triangles without area) takes the direction of its
// position, or (0, 1, 0) at the origin, so the normals are always finite and unit length.
void computeVertexNormals(Mesh* mesh);

void compileMeshArrays(uint32_t list, const float* positions, const float* normals, const float* texCoords,
                       const float* colours, const int32_t* triangles, int32_t numTriangles);

// The seam repair applied to one triangle's (s, t) triple before it is drawn: when an edge
// jumps by more than 0.8 in s (or t), the small values of that coordinate move up by 1.
void repairSeam(float s[3], float t[3]);
