// The demo's timeline: which scenes draw at which demo time, the cross-fade at block 28,
// the finishing passes (teal lift, film grain, glow), the logo, title and end pictures,
// and the end at block 38.
#pragma once

#include <cstdint>

// The grain's private random stream; advances by two draws every frame.
extern uint32_t directorSeed;

// One frame for the music's time: reads the clock and the spectrum, then draws.
void Director();

// The same frame for a given demo time and band energies, on the current context, without
// reading the clock or the sound device. Director() ends in this; tests and the capture
// tool call it directly. Sets demoTime and bandEnergy, and may increment quitCounter.
void drawDemoFrame(float time, const float bands[4]);
