// The box field of scene two as plain arrays: 5000 boxes from one fixed seed, a few of
// them stretched into long beams and some sliding through the field's middle planes with
// time. Built on the CPU every frame; the camera path tool checks its clearance against
// the same field.
#pragma once

#include <cstdint>

inline constexpr int boxFieldCount = 5000;
inline constexpr uint32_t boxFieldSeed = 0x0A4EDFF2;
// A half-extent that reaches this becomes a beam, 30 times as long.
inline constexpr float beamThreshold = 0.9f;
inline constexpr float beamStretch = 30.0f;

// Reseeds randomState and writes 3 * boxFieldCount centre and half-extent floats for local
// time t. randomState is left as the last draw left it.
void buildBoxField(float t, float* centres, float* halfExtents);
