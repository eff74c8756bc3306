// The glow's passes as programs: the composition of every level in one pass, and a blur
// that takes all its taps in one pass with the squaring of level 1. Each program rounds
// every term to the 8 bits the colour buffer would have kept of it before adding it, so
// the sums come out as the blended passes leave them. The blended passes stay the
// reference.
#pragma once

struct Texture;
struct TextureChain;

// Which way the glow runs.
// - Reference: one blended pass per tap and per level, each level copied out of the back
//   buffer, and one blended pass per level for the composition.
// - ComposeProgram: the reference pyramid, composed in one program pass. Byte for byte
//   the reference picture.
// - AllPrograms: also each level's blur in one program pass drawn straight into the level
//   through a framebuffer object. Not the reference picture: where a tap falls halfway
//   between two texels the filtered value sits on a rounding tie, and the program's
//   filtering arithmetic breaks some ties the other way (1 level per tap, up to 3 in the
//   frame on a few per cent of the pixels), so it is only there to be measured.
enum class GlowPath { Reference, ComposeProgram, AllPrograms };

// The path buildGlow and drawGlow take; ComposeProgram unless changed (tests and
// benchmarks switch it). Where the programs cannot run (no shader runtime, no framebuffer
// objects, a call they do not cover) the reference runs instead.
extern GlowPath glowPath;

// Compiles the programs for chain (at load time, with the shader runtime up). Returns
// false when they cannot run on this GL; the glow then keeps to the reference.
bool loadGlowPrograms(const TextureChain* chain);

// The program path of buildGlow / drawGlow; false (having drawn nothing) when it does not
// cover the call, in which case the caller runs the reference.
bool buildGlowWithPrograms(const TextureChain* chain, int squarings, float radius, int taps, const float tint[4]);
bool drawGlowWithPrograms(const TextureChain* chain, float weight, int skip, int flags);
