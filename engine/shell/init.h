// Engine start-up: settings, the first window, the capability checks that replace it by
// the demo window, and the resources every later Part expects (overlay font, the white
// texture, the shader runtime).
#pragma once

// Leaves a current GL context on the demo window and every display setting filled in.
void plixInit();

// The statistics overlay's start-up and per-frame drawing, provided with the overlay.
void plixStatsInit();
void plixStatsDraw(double elapsedMs, float time);
