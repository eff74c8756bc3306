// The box field of scene two as plain arrays: 5000 boxes from one fixed seed, a few of
// them stretched into long beams and some sliding through the field's middle planes with
// time. Built on the CPU every frame; the camera path tool checks its clearance against
// the same field.
#pragma once

#include <cstdint>

inline constexpr int kBoxFieldCount = 5000;
inline constexpr uint32_t kBoxFieldSeed = 0x0A4EDFF2;
// A half-extent that reaches this becomes a beam, 30 times as long.
inline constexpr float kBeamThreshold = 0.9f;
inline constexpr float kBeamStretch = 30.0f;

// Reseeds randomState and writes 3 * kBoxFieldCount centre and half-extent floats for local
// time t. randomState is left as the last draw left it.
void buildBoxField(float t, float* centres, float* halfExtents);
