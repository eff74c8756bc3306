// The point generator of the fractal sparkle tree: 256 strands of 128 sparkles, each
// strand the orbit of a point under four affine maps that turn with time. The sparkles
// rise up a stem from below the centre and burst out into the fractal. No GL involved.
#pragma once

#include <cstdint>

inline constexpr int kTreeStrands = 256;
inline constexpr int kTreeSteps = 128;
inline constexpr int kTreeWarmUp = 100;
inline constexpr int kTreeSparkles = kTreeStrands * kTreeSteps;

// An affine map as a column-major 4 x 4 matrix, the layout GL uses.
struct TreeMatrix {
    float m[16];
};

// The four maps of one strand at phase h (which grows with the strand and with time),
// each composed the way a GL modelview would compose the same factors.
void buildStrandMaps(float h, TreeMatrix maps[4]);

// Draws the generator's tables from its fixed seed (parameters before choices), leaving the
// shared generator where the draws end. Loading does it once (demo/scene_tables.h).
void makeTreeTables();

// Writes kTreeSparkles positions (x, y, z) and size values for input x = 6 t from the
// tables. Sets the shared random generator to the tables' seed and draws nothing.
void generateTreePoints(float x, float* positions, float* sizes);

// The per-strand tables.
const float* treeParameters(); // 256 values in -0.5..0.5
const uint8_t* treeChoices();  // 32768 choice bytes
const uint8_t* treeSelector(); // 256 entries: the map each choice byte picks

// How many tree sparkles are drawn at local time t: all until 3.5, none from 4.5.
int treeSparkleCount(float t);
