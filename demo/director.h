// The demo's timeline: which scenes draw at which demo time, the cross-fade at block 28,
// the finishing passes (teal lift, film grain, glow), the logo, title and end pictures,
// and the end at block 38.
#pragma once

#include "demo/timeline.h"

#include <cstdint>

struct Texture;

// The grain's private random stream; advances by two draws every frame.
extern uint32_t directorSeed;

// directorSeed as it stands before frame k of a run that started it at startSeed: the
// stream jumped ahead (randomStateAfter) by the Director's two draws for each of the k
// frames before. Lets a program that draws a frame out of order give it the grain a whole
// run gives it.
uint32_t directorSeedBefore(uint32_t startSeed, int64_t k);

// One frame for the music's time: reads the clock and the spectrum, then draws.
void Director();

// The same frame for a given demo time and band energies, on the current context, without
// reading the clock or the sound device. Director() ends in this; tests and the capture
// tool call it directly. Sets demoTime and bandEnergy, and may increment quitCounter.
void drawDemoFrame(float time, const float bands[4]);

// The passes laid over the scenes' picture at demo time t: the cross-fade, the teal lift,
// the grain, the glow onto the screen and the pictures. Part of drawDemoFrame.
void finishDemoFrame(float t);

// One scene call framed as every scene is: its start (the reset, or over another scene's
// picture what the scene's record says goes) and sceneTarget as the current target, the
// scene's own drawing, then the target as the current target, the edge pass the scene asks
// for, what it lays over the outline, and the copy into the target when flags ask for it.
void drawScene(const Scene& scene, float t, float globalTime, const int* options, int flags, Texture* target);

// The numbers of the finishing passes, as the frame uses them.
float crossFadeAlpha(float t);            // the outgoing picture's alpha from block 28 on
float endPictureAlpha(float t);           // the end picture's alpha from block 34 on
float grainAlpha(float mids);             // from bandEnergy[2]
void glowTint(float bass, float tint[4]); // from bandEnergy[0]
