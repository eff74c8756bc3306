// The frame and scene resets that put the GL state back into the engine's default form,
// the clears they run, the orthographic 2D set-up of full-screen passes and the flat
// colour quad drawn with it. They sit above
// the flags and the viewport rule, which they both use.
#pragma once

#include "engine/graphics/render/flags.h"

// A colour record for the clears and resets.
struct Colour {
    float red, green, blue, alpha;
};

// The clear-only argument: (0, 0, 0, 1), recognised by identity, not by value.
extern const Colour clearOnly;

void setup2D(RenderFlags flags);
void clearFrame(const Colour* colour);
void resetFrameState(const Colour* colour); // colour may be null
void resetSceneState(const Colour* colour); // colour may be null
void drawColourQuad(float red, float green, float blue, float alpha, RenderFlags flags);
