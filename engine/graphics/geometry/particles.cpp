// Particle selection, ordering and batch drawing. Per-call buffers come from the scratch
// arena; the only state kept between calls is the spin tables (made once, by the program
// or else on the first batch) and the quad index list, which only grows.
#include "engine/graphics/geometry/particles.h"

#include "engine/base/fatal.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/base/scratch.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <bit>
#include <cmath>
#include <cstdlib>

SortRecord sortRecords[kMaxParticles];
SortRecord sortBuffer[kMaxParticles];
ParticleBatchObserver particleBatchObserver = nullptr;

namespace
{

uint32_t histograms[4][256];

bool spinTablesMade = false;
int32_t spinRandom[1024];
float spinSine[1024];
float spinCosine[1024];

uint32_t* quadIndices = nullptr;
int32_t quadIndexCount = 0;

void ensureQuadIndices(int32_t needed)
{
    if (needed <= quadIndexCount)
        return;
    std::free(quadIndices);
    quadIndices = static_cast<uint32_t*>(std::malloc(size_t(needed) * sizeof(uint32_t)));
    for (int32_t i = 0; i < needed; ++i)
        quadIndices[i] = static_cast<uint32_t>(i);
    quadIndexCount = needed;
}

// Maps the float's bits so that unsigned order is float order: positive keys get the sign
// bit set, negative keys are inverted whole (which also reverses their magnitude order).
inline uint32_t radixKey(float key)
{
    const uint32_t k = std::bit_cast<uint32_t>(key);
    return (k & 0x80000000u) ? ~k : (k ^ 0x80000000u);
}

void radixPass(const SortRecord* from, SortRecord* to, int32_t count, int shift, uint32_t* bucket)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t digit = (radixKey(from[i].key) >> shift) & 0xFF;
        to[bucket[digit]++] = from[i];
    }
}

// Spin index for a rotation value: its fraction of a turn times 1023, truncated. Values far
// outside any sensible turn count (or not a number) cannot be converted and spin by 0.
int32_t spinIndex(float rotation)
{
    const double q = rotation * 1023.0;
    if (!(q > -2147483648.0 && q < 2147483648.0))
        return 0;
    return static_cast<int32_t>(q);
}

} // namespace

void makeSpinTables()
{
    // Each i draws its random value before the angle, so making the tables consumes exactly
    // 1024 numbers of the shared generator. The angle starts an eighth of a turn back so
    // that q = 0 gives an upright square.
    for (int i = 0; i < 1024; ++i) {
        spinRandom[i] = randomInt();
        const double a = i / 1024.0 * 2 * PI_APPROX - 0.7853956633974483;
        spinSine[i] = static_cast<float>(std::sin(a));
        spinCosine[i] = static_cast<float>(std::cos(a));
    }
    spinTablesMade = true;
}

void plixRadixsort(int32_t count)
{
    if (count > kMaxParticles) {
        plixFatal("dumbass");
        count = kMaxParticles; // only reached with FUCK_PLIX set: sort what the records hold
    }
    if (count <= 0)
        return;
    for (auto& histogram : histograms)
        for (uint32_t& counter : histogram)
            counter = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = radixKey(sortRecords[i].key);
        ++histograms[0][k & 0xFF];
        ++histograms[1][(k >> 8) & 0xFF];
        ++histograms[2][(k >> 16) & 0xFF];
        ++histograms[3][k >> 24];
    }
    for (auto& histogram : histograms) {
        uint32_t sum = 0;
        for (uint32_t& counter : histogram) {
            const uint32_t n = counter;
            counter = sum;
            sum += n;
        }
    }
    radixPass(sortRecords, sortBuffer, count, 0, histograms[0]);
    radixPass(sortBuffer, sortRecords, count, 8, histograms[1]);
    radixPass(sortRecords, sortBuffer, count, 16, histograms[2]);
    radixPass(sortBuffer, sortRecords, count, 24, histograms[3]);
}

void drawParticleBatch(const float* positions, const float* rotations, const float* sizes, const float* colours,
                       const int32_t* order, int32_t n, const float right[3], const float up[3], float sizeScale,
                       float colourScale, int32_t particleFlags)
{
    void* mark = tempmalloc(0);
    if (!spinTablesMade)
        makeSpinTables();
    if (n <= 0) {
        tmpfree(mark);
        return;
    }
    float* vertices = static_cast<float*>(tempmalloc(uint32_t(n) * 4 * 3 * sizeof(float)));
    float* vertexColours = static_cast<float*>(tempmalloc(uint32_t(n) * 4 * 4 * sizeof(float)));
    float* texCoords = static_cast<float*>(tempmalloc(uint32_t(n) * 4 * 2 * sizeof(float)));
    if (!vertices || !vertexColours || !texCoords) {
        tmpfree(mark); // the arena is exhausted and the fatal error returned: draw nothing
        return;
    }
    static constexpr float kCornerTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int32_t k = 0; k < n; ++k) {
        const int32_t p = order[k];
        const float e = sizes ? sizeScale * sizes[p] : sizeScale;
        float rgba[4] = {colourScale, colourScale, colourScale, colourScale};
        if (colours)
            for (int c = 0; c < 4; ++c)
                rgba[c] = colourScale * colours[4 * p + c];
        int32_t q = 0;
        if (particleFlags & PF_RANDOM_SPIN)
            q = rotations ? spinIndex(rotations[p]) : spinRandom[p & 1023];
        q &= 1023;
        const float m = e * spinSine[q];
        const float o = e * spinCosine[q];
        const float* P = positions + 3 * p;
        float* v = vertices + 12 * k;
        for (int a = 0; a < 3; ++a) {
            v[a] = P[a] + m * right[a] + o * up[a];
            v[3 + a] = P[a] + o * right[a] - m * up[a];
            v[6 + a] = P[a] - m * right[a] - o * up[a];
            v[9 + a] = P[a] - o * right[a] + m * up[a];
        }
        for (int corner = 0; corner < 4; ++corner)
            for (int c = 0; c < 4; ++c)
                vertexColours[16 * k + 4 * corner + c] = rgba[c];
        for (int c = 0; c < 8; ++c)
            texCoords[8 * k + c] = kCornerTexCoords[c];
    }
    ensureQuadIndices(4 * n);

    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    disableClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, vertexColours);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glDrawElements(GL_QUADS, 4 * n, GL_UNSIGNED_INT, quadIndices);
    glPopClientAttrib();

    vertexCount += 4 * n;
    polygonCount += 2 * n;
    tmpfree(mark);
}

void drawParticles(const Texture* texture, const float* positions, const float* normals, const float* rotations,
                   const float* sizes, const float* colours, int32_t count, const Camera& camera, float sizeScale,
                   float colourScale, int32_t particleFlags, RenderFlags renderFlags)
{
    if (count > kMaxParticles) {
        // The key array holds this many records for every call, sorted or not.
        plixFatal("dumbass");
        count = kMaxParticles;
    }
    if (count < 0)
        count = 0;
    void* mark = tempmalloc(0);

    // A particle at the depth of the centre gets key 1.
    const float v[3] = {camera.centre[0] - camera.eye[0], camera.centre[1] - camera.eye[1],
                        camera.centre[2] - camera.eye[2]};
    const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    float depthAxis[3] = {0, 0, 0};
    if (lengthSquared > 0.0f)
        for (int a = 0; a < 3; ++a)
            depthAxis[a] = v[a] / lengthSquared;

    // The camera's x and y axes in world space: the first two rows of the modelview matrix.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    float right[3] = {m[0], m[4], m[8]};
    float up[3] = {m[1], m[5], m[9]};
    for (float* axis : {right, up}) {
        const double length =
            std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
        const float inverse = length > 0.0 ? static_cast<float>(1.0 / length) : 0.0f;
        for (int a = 0; a < 3; ++a)
            axis[a] *= inverse;
    }

    if (particleFlags & PF_SORT_NEAR_FIRST)
        particleFlags |= PF_SORT | PF_KEEP_ALL;
    const float sign = (particleFlags & PF_SORT_NEAR_FIRST) ? -1.0f : 1.0f;
    const bool facing = (particleFlags & PF_FACING) && normals;

    float* directions = nullptr;
    if (facing)
        directions = static_cast<float*>(tempmalloc(uint32_t(count) * 3 * sizeof(float)));
    int32_t* kept = static_cast<int32_t*>(tempmalloc(uint32_t(count) * sizeof(int32_t)));
    float* keptKeys = static_cast<float*>(tempmalloc(uint32_t(count) * sizeof(float)));
    if ((facing && !directions) || !kept || !keptKeys) {
        tmpfree(mark); // the arena is exhausted and the fatal error returned: draw nothing
        return;
    }

    for (int32_t i = 0; i < count; ++i) {
        const float* P = positions + 3 * i;
        const float d[3] = {P[0] - camera.eye[0], P[1] - camera.eye[1], P[2] - camera.eye[2]};
        const float depth = d[0] * depthAxis[0] + d[1] * depthAxis[1] + d[2] * depthAxis[2];
        sortRecords[i].payload = static_cast<uint32_t>(i);
        if (facing) {
            sortRecords[i].key = depth;
            const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
            const float inverse = length > 0.0 ? static_cast<float>(1.0 / length) : 0.0f;
            for (int a = 0; a < 3; ++a)
                directions[3 * i + a] = d[a] * inverse;
        } else {
            sortRecords[i].key = sign * depth;
        }
    }
    if (particleFlags & PF_SORT)
        plixRadixsort(count);

    int32_t keptCount = 0;
    for (int32_t r = count - 1; r >= 0; --r) {
        const int32_t i = static_cast<int32_t>(sortRecords[r].payload);
        const float key = sortRecords[r].key;
        bool keep;
        if (facing) {
            const float* d = directions + 3 * i;
            const float* n = normals + 3 * i;
            keep = d[0] * n[0] + d[1] * n[1] + d[2] * n[2] <= 0.25f && key > 0.0f;
        } else {
            keep = (particleFlags & PF_KEEP_ALL) || key > 0.0f;
        }
        if (keep) {
            kept[keptCount] = i;
            keptKeys[keptCount] = key;
            ++keptCount;
        }
    }

    pushAllState();
    applyRenderFlags(renderFlags | RF_NO_CULL);
    disableCap(GL_LIGHTING);
    bindTexture(texture, renderFlags);
    for (int32_t start = 0; start < keptCount; start += kParticleBatch) {
        const int32_t n = keptCount - start < kParticleBatch ? keptCount - start : kParticleBatch;
        if (particleBatchObserver)
            particleBatchObserver(kept + start, n);
        drawParticleBatch(positions, rotations, sizes, colours, kept + start, n, right, up, sizeScale, colourScale,
                          particleFlags);
    }
    popAllState();
    tmpfree(mark);
}
