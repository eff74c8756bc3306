// The radial box swarm's per-frame layout, on the CPU: the streamers, the wandering camera
// and the 3000 oriented boxes. boxSwarmScene draws what these compute; the tests and the
// benchmarks call them on their own.
#pragma once

#include <cstdint>

struct Camera;

inline constexpr int kSwarmCount = 3000;
inline constexpr uint32_t kSwarmSeed = 0x0A45E450;

// Draws the table of 3000 values the streamers keep for the whole run from the shared
// generator as it stands. Loading does it once (demo/scene_tables.h).
void fillSwarmTable();
const float* swarmTable();

// Streamer positions (3 floats each) at local time t.
void buildStreamers(float t, float* positions);

// Reseeds randomState and makes the camera of local time t: eye on a slowly wandering
// direction, 90 - 5 t from the centre.
Camera swarmCamera(float t);

// Continues the draws after swarmCamera: box points (bases and directions) and sizes.
void buildSwarmBoxes(float t, float* points, float* sizes);

// The eyelid from t = 5: width 1 + (max(0, 6 - t))^2 narrows from 2 to the normal eye at
// t = 6; openness 0.9 (ease(9 - t) - blink) blinks at whole blocks and shuts by t = 9.
void swarmEyelid(float t, float* openness, float* width);
