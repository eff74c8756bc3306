// The five scenes and what they share. Every scene entry takes the same arguments:
// local time (blocks since the scene's start), global time (demoTime), options (scene one
// only: two ints, layout variant and edge pass on),
// flags (SCENE_NO_CLEAR, SCENE_KEEP_CAMERA, SCENE_COPY_TO_TARGET, and bits of the scene's own), and the
// target whose viewport the final pass uses.
#pragma once

struct Texture;

inline constexpr int SCENE_NO_CLEAR = 0x1;        // draw over the picture already there
inline constexpr int SCENE_KEEP_CAMERA = 0x2;     // the caller has set the camera
inline constexpr int SCENE_COPY_TO_TARGET = 0x10; // copy the finished picture into the target

using SceneEntry = void (*)(float t, float globalTime, const int* options, int flags, Texture* target);

void irisScene(float t, float globalTime, const int* options, int flags, Texture* target);
void boxFieldScene(float t, float globalTime, const int* options, int flags, Texture* target);
void sparkleTreeScene(float t, float globalTime, const int* options, int flags, Texture* target);
void boxSwarmScene(float t, float globalTime, const int* options, int flags, Texture* target);
void particleSphereScene(float t, float globalTime, const int* options, int flags, Texture* target);

// A scene as the timeline names it: the name the reports print, and its entry.
struct Scene {
    const char* name;
    SceneEntry draw;
};
inline constexpr Scene kIris = {"iris", irisScene};
inline constexpr Scene kParticleSphere = {"sphere", particleSphereScene};
inline constexpr Scene kSparkleTree = {"tree", sparkleTreeScene};
inline constexpr Scene kBoxField = {"box field", boxFieldScene};
inline constexpr Scene kBoxSwarm = {"swarm", boxSwarmScene};

// The black eyelid over the 2D viewport of the current target: an almond of half-width
// `width` and half-height openness * width is left open; openness <= 0 shuts the eye.
// Used by scene one (inside its picture, before the edge pass) and scene four (after it).
void drawEyelidMask(float openness, float width);
