// Box batches drawn from vertex arrays taken from the scratch arena, and the frame that
// places an oriented box around its direction.
#pragma once

#include "engine/base/scratch.h"
#include "engine/graphics/render/flags.h"

void drawBoxes(const float* centres, const float* halfExtents, int count);
void drawOrientedBoxes(const float* bases, const float* directions, int count, const float* sizes, RenderFlags flags);

// Unit side and up vectors of an oriented box: side = d x (1, 0, 0), up = side x d, both
// normalised. A direction along the x axis takes side (0, 1, 0); a zero direction gives
// zero vectors, so its box collapses onto its base point.
void orientedBoxFrame(const float direction[3], float side[3], float up[3]);
