// Full-screen layers drawn over, or built from, the finished scene: pictures laid over
// the picture area, a scaled frame copy for cross-fades, and the glow pyramid of blurred,
// halved copies of the frame. All work in the orthographic -1..1 space.
#pragma once

#include "engine/graphics/render/flags.h"

struct Texture;
struct TextureChain;

// A picture loaded from a file (top row at t = 0), shown upright over the picture area.
void drawPicture(const Texture* texture, float alpha, RenderFlags flags);
// A frame copy (bottom row at t = 0), shown upright and scaled about the centre.
void drawScaledPicture(const Texture* texture, float alpha, float sx, float sy, float sz, RenderFlags flags);

// Copies the frame into level 0, then fills levels 1 and up, each a taps-point circular blur
// of the level above; level 1 is tinted and raised to the power squarings + 1.
// currentTarget is left at the last level.
void buildGlow(const TextureChain* chain, int squarings, float radius, int taps, const float tint[4]);
// Composes the chain onto the cleared, letterboxed screen: level 0 as the word says, the
// other levels added (or blended as the word says) with weight, levels 1 to skip left out.
void drawGlow(const TextureChain* chain, float weight, int skip, RenderFlags flags);
