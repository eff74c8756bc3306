// Camera-facing particle billboards: selection in front of the camera, an optional depth
// order through a four-pass radix sort, and batches of at most 1024 textured quads drawn
// from scratch vertex arrays.
#pragma once

#include "engine/graphics/render/flags.h"

#include <cstdint>

struct Camera;
struct Texture;

inline constexpr int32_t PF_FACING = 0x01;
inline constexpr int32_t PF_SORT = 0x02;
inline constexpr int32_t PF_SORT_NEAR_FIRST = 0x04;
inline constexpr int32_t PF_RANDOM_SPIN = 0x08;
inline constexpr int32_t PF_KEEP_ALL = 0x10;

inline constexpr int32_t kMaxParticles = 262144;
inline constexpr int32_t kParticleBatch = 1024;

// One sort record: the depth key and the particle index it belongs to.
struct SortRecord {
    float key;
    uint32_t payload;
};

// Every drawParticles call writes its keys into sortRecords; sortBuffer is the radix
// sort's other buffer.
extern SortRecord sortRecords[kMaxParticles];
extern SortRecord sortBuffer[kMaxParticles];

void drawParticles(const Texture* texture, const float* positions, const float* normals, const float* rotations,
                   const float* sizes, const float* colours, int32_t count, const Camera& camera, float sizeScale,
                   float colourScale, int32_t particleFlags, RenderFlags renderFlags);

void drawParticleBatch(const float* positions, const float* rotations, const float* sizes, const float* colours,
                       const int32_t* order, int32_t n, const float right[3], const float up[3], float sizeScale,
                       float colourScale, int32_t particleFlags);

// Makes the spin tables (1024 random values, then the sines and cosines of the 1024 turns)
// from the shared generator as it stands, 1024 draws. The first batch drawn makes them when
// nobody has; a program that wants them from a state of its choosing calls this first.
void makeSpinTables();

// Sorts the first count sort records by key, ascending and stable, in place.
void plixRadixsort(int32_t count);

// Test seam: when set, drawParticles reports each batch's index list just before drawing it.
using ParticleBatchObserver = void (*)(const int32_t* order, int32_t n);
extern ParticleBatchObserver particleBatchObserver;
