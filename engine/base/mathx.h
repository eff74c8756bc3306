// The numeric toolkit: the shared random generator, shaping curves, the table sine and
// the camera-path spline. Every angle conversion uses PI_APPROX, not the exact pi.
#pragma once

#include <cstdint>

inline constexpr double PI_APPROX = 3.141582653589793;

extern uint32_t randomState;

int32_t randomInt();
float randomFloat();
// The state the generator reaches from `state` after `draws` further draws (of either
// kind), in a few dozen steps instead of one per draw: a private stream (the film grain's)
// can be put where a whole run has it at any frame without drawing the frames before.
uint32_t randomStateAfter(uint32_t state, uint64_t draws);
float ease(float x);
float triangleWave(float x);
float tentWave(float x);
float tableSin(float u);
// Builds the sine table tableSin reads; tableSin's first call does it when nobody has.
void buildSineTable();

struct Splinept {
    float time, x, y, z;
};

void splinePoint(float x, const Splinept* keys, int32_t count, float out[3]);
