// The orbit that the sparkle scenes fly: the camera circles the origin on a wobbling
// path, tilted by its roll, at a distance that swells and shrinks. The shell scene flies
// it with its own time, the tree scene with its time plus 8, so the hand-over is seamless.
#pragma once

#include "engine/graphics/render/viewport.h"

// Eye distance at orbit time l, before any scene's own addition.
float orbitDistance(float l);

// The camera record at orbit time l, its eye extraDistance further out. The record is
// only built here; applying it is the caller's choice.
Camera orbitCamera(float l, float extraDistance);

// The eye never comes closer to the centre than this, so the look-at direction stays
// defined where the distance touches 0 and the view does not flip there.
inline constexpr float kOrbitMinDistance = 1.0e-3f;
