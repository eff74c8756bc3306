// Scene one's curves of time, as its frame uses them (the entry is in demo/scenes.h).
#pragma once

// Draws the tables both variants keep for the run, variant A's then B's, from the shared
// generator as it stands: per variant 6000 colour values, then 2000 points (x and y).
// Loading does it once (demo/scene_tables.h).
void fillIrisTables();

// Lays out the cells of a variant (0 = A, anything else = B) for local time t and the band
// energies b0 and b2. Returns the 2000 points (x, y, z); the pointer stays valid and is
// rewritten by the next call.
const float* irisLayout(int variant, float t, float b0, float b2);

float irisZoom(float t);       // 41 at block 0, falling to 1 at block 4
float eyelidOpenness(float t); // opens over blocks 0-4, blinks at every whole block
float eyelidWidth(float t);    // 1 until block 6, 0.5 at block 7, 1.8125 at block 8.5

// Scene one leaves out the cones that lie wholly under the eyelid and keeps the rest from
// filling beyond the eye's opening (same picture, less fill). Off only to compare against
// drawing every cone in full.
extern bool irisSkipsHiddenCells;

// Scene one cuts each cone with a scissor to the box where it can still win the depth
// test against its neighbours (same picture, less fill). Off only to compare against.
extern bool irisCutsCones;
