// The glow's passes as programs: a blur that takes all its taps in one pass, the squaring
// of level 1, and the composition of every level in one pass. Each program rounds every
// term to the 8 bits the colour buffer would have kept of it before adding it, so the
// sums come out as the blended passes leave them. The blended passes stay the reference.
#pragma once

struct Texture;
struct TextureChain;

// Which way the glow runs. Both draw each level in the lower-left corner of the back
// buffer and copy it into the level's texture.
// - Reference: one blended pass per tap and per level, and one blended pass per level
//   for the composition.
// - Programs: one program pass per level (all the taps), one for the squaring of level 1
//   and one for the composition. Byte for byte the reference.
// (Drawing the levels straight into their textures through framebuffer objects would
// save the copies, but the rasterizer rounds blended passes into a texture differently
// from the back buffer: up to 3 levels off on a few per cent of the pixels.)
enum class GlowPath { Reference, Programs };

// The path buildGlow and drawGlow take; Programs unless changed (tests and benchmarks
// switch it). Where the programs cannot run (no shader runtime, a call they do not
// cover) the reference runs instead.
extern GlowPath glowPath;

// Compiles the programs for chain (at load time, with the shader runtime up). Returns
// false when they cannot run on this GL; the glow then keeps to the reference.
bool loadGlowPrograms(const TextureChain* chain);

// The program path of buildGlow / drawGlow; false (having drawn nothing) when it does not
// cover the call, in which case the caller runs the reference.
bool buildGlowWithPrograms(const TextureChain* chain, int squarings, float radius, int taps, const float tint[4]);
bool drawGlowWithPrograms(const TextureChain* chain, float weight, int skip, int flags);
