// The numeric toolkit: the shared random generator, shaping curves, the table sine and
// the camera-path spline. Every angle conversion uses PI_APPROX, not the exact pi.
#pragma once

#include <cstdint>

inline constexpr double PI_APPROX = 3.141582653589793;

extern uint32_t randomState;

int32_t randomInt();
float randomFloat();
float ease(float x);
float triangleWave(float x);
float tentWave(float x);
float tableSin(float u);

struct Splinept {
    float time, x, y, z;
};

void splinePoint(float x, const Splinept* keys, int32_t count, float out[3]);
