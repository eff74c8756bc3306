// Everything the demo creates before the music starts: render targets, pictures, noise,
// meshes and the two heap blocks of the particle scenes. All of it is made once by
// loadAssets, in a fixed order, and lives until the process ends.
#pragma once

struct Texture;
struct TextureChain;
struct Mesh;

extern Texture* sceneTarget;     // every scene draws into it and runs its edge pass from it
extern Texture* fadeTarget;      // the outgoing scene's picture for the cross-fade at block 28
extern TextureChain* glowChain;  // level 0 receives the scenes' output; the glow uses all levels
extern Texture* squareTarget;    // 512 x 512, all texels zero; only compared against
extern Texture* palleroTexture;  // the sparkle texture
extern Texture* grainTexture;    // 256 x 256 noise for the film grain
extern Texture* logoTexture;     // with alpha, shown in block 2
extern Texture* endTexture;      // shown from block 34
extern Texture* titleTexture;    // with alpha, shown in block 4
extern Texture* irisTexture;     // the iris picture on the big spheres
extern Mesh* boxMesh;            // half-size 1; made, but no scene draws it
extern Mesh* sphereMesh;         // 32 slices, 32 stacks
extern float* particlePositions; // 32768 positions of three floats, not initialised
extern float* particleValues;    // 32768 floats, not initialised

inline constexpr int kParticleCapacity = 32768;

// The tune, streamed from memory once the assets are made, and its tempo: demo time is
// counted in blocks of 16 beats at this tempo.
inline constexpr const char* kTunePath = "data/vika3.ogg";
inline constexpr float kDemoTempo = 130.0f;

// Creates every asset above, the fan display list and the two programs, in the order the
// loading bar counts them, then fills the tables the scenes keep for the run
// (demo/scene_tables.h). Runs once, after plixInit and before the music.
void loadAssets();
