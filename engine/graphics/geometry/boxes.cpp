// Box batches: arrays of box descriptions turned into one scratch vertex array of quads
// and drawn with one indexed call. Axis-aligned boxes take centres and half-extents;
// oriented boxes start at a base point and run along a direction.
#include "engine/graphics/geometry/boxes.h"

#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/gl_state.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

constexpr int kVerticesPerBox = 24;
constexpr uint64_t kVertexBytesPerBox = kVerticesPerBox * 3 * sizeof(float); // 288
constexpr uint64_t kIndexBytesPerBox = kVerticesPerBox * sizeof(uint32_t);   // 96
// Six quads count as 48 in the statistics, as the overlay has always shown them.
constexpr int kPolygonsPerBox = 48;

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(float s, Vec3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scales by the single-precision reciprocal of the length; a zero vector stays zero.
Vec3 normalised(Vec3 v)
{
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (lengthSquared == 0.0f)
        return v;
    const float inverse = static_cast<float>(1.0 / std::sqrt(static_cast<double>(lengthSquared)));
    return inverse * v;
}

uint32_t scratchBytes(int count, uint64_t perBox)
{
    // A count too large to express asks for more than the arena holds and fails there.
    const uint64_t bytes = static_cast<uint64_t>(count) * perBox;
    return bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(bytes);
}

struct Batch {
    void* mark;
    float* vertices;
    uint32_t* indices;
};

// Null vertices mean the arena was exhausted and the fatal error returned.
Batch allocateBatch(int count)
{
    Batch batch{tempmalloc(0), nullptr, nullptr};
    float* vertices = static_cast<float*>(tempmalloc(scratchBytes(count, kVertexBytesPerBox)));
    uint32_t* indices = vertices ? static_cast<uint32_t*>(tempmalloc(scratchBytes(count, kIndexBytesPerBox))) : nullptr;
    if (vertices && indices) {
        batch.vertices = vertices;
        batch.indices = indices;
        for (uint32_t i = 0; i < static_cast<uint32_t>(count) * kVerticesPerBox; ++i)
            indices[i] = i;
    }
    return batch;
}

void put(float*& out, Vec3 v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out += 3;
}

void drawBatch(const Batch& batch, int count, bool clearArrays)
{
    pushStateAttrib(0x000FFFFF);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    if (clearArrays)
        disableClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch.vertices);
    glDrawElements(GL_QUADS, count * kVerticesPerBox, GL_UNSIGNED_INT, batch.indices);
    glPopClientAttrib();
    popStateAttrib();
    vertexCount += count * kVerticesPerBox;
    polygonCount += count * kPolygonsPerBox;
}

} // namespace

void drawBoxes(const float* centres, const float* halfExtents, int count)
{
    if (count <= 0)
        return;
    const Batch batch = allocateBatch(count);
    if (batch.vertices) {
        float* out = batch.vertices;
        for (int k = 0; k < count; ++k) {
            const float* c = centres + 3 * k;
            const float* e = halfExtents + 3 * k;
            const float x0 = c[0] - e[0], x1 = c[0] + e[0];
            const float y0 = c[1] - e[1], y1 = c[1] + e[1];
            const float z0 = c[2] - e[2], z1 = c[2] + e[2];
            // Bottom, top, back, right, front, left; each counter-clockwise from outside.
            const Vec3 quads[kVerticesPerBox] = {
                {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, //
                {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, //
                {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, //
                {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, //
                {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, //
                {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, //
            };
            for (const Vec3& v : quads)
                put(out, v);
        }
        drawBatch(batch, count, true);
    }
    tmpfree(batch.mark);
}

void orientedBoxFrame(const float direction[3], float side[3], float up[3])
{
    const Vec3 d{direction[0], direction[1], direction[2]};
    Vec3 s = normalised(cross(d, {1.0f, 0.0f, 0.0f}));
    if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f && d.x != 0.0f) {
        // Along the x axis the cross product vanishes. Take +y, the limit of the side
        // vector as the direction tilts from +x towards +z, so such a box keeps its width
        // along y and its height along z instead of collapsing.
        s = {0.0f, 1.0f, 0.0f};
    }
    const Vec3 u = normalised(cross(s, d));
    side[0] = s.x, side[1] = s.y, side[2] = s.z;
    up[0] = u.x, up[1] = u.y, up[2] = u.z;
}

void drawOrientedBoxes(const float* bases, const float* directions, int count, const float* sizes, RenderFlags flags)
{
    // Outside the attribute push: the caller's next draws keep this state.
    applyRenderFlags(flags);
    disableClientArrays();
    if (count <= 0)
        return;
    const Batch batch = allocateBatch(count);
    if (batch.vertices) {
        float* out = batch.vertices;
        for (int k = 0; k < count; ++k) {
            const Vec3 p{bases[3 * k], bases[3 * k + 1], bases[3 * k + 2]};
            const Vec3 d{directions[3 * k], directions[3 * k + 1], directions[3 * k + 2]};
            const float s0 = sizes[3 * k], s1 = sizes[3 * k + 1], s2 = sizes[3 * k + 2];
            float sideArray[3], upArray[3];
            orientedBoxFrame(directions + 3 * k, sideArray, upArray);
            const Vec3 side{sideArray[0], sideArray[1], sideArray[2]};
            const Vec3 up{upArray[0], upArray[1], upArray[2]};

            const Vec3 b00 = p - s0 * side - s2 * up;
            const Vec3 b01 = p + s0 * side - s2 * up;
            const Vec3 b11 = p + s0 * side + s2 * up;
            const Vec3 b10 = p - s0 * side + s2 * up;
            const Vec3 length = (2.0f * s1) * d;
            const Vec3 t00 = b00 + length, t01 = b01 + length, t11 = b11 + length, t10 = b10 + length;
            const Vec3 quads[kVerticesPerBox] = {
                b00, b01, b11, b10, //
                t10, t11, t01, t00, //
                b00, t00, t01, b01, //
                b01, t01, t11, b11, //
                b11, t11, t10, b10, //
                b10, t10, t00, b00, //
            };
            for (const Vec3& v : quads)
                put(out, v);
        }
        drawBatch(batch, count, false);
    }
    tmpfree(batch.mark);
}
