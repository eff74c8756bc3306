// The five scenes and what they share. A scene entry draws only what is its own, into
// sceneTarget; the Director frames it (drawScene, demo/director.h): the reset or depth
// clear before, and after it the switch to the target, the edge pass the scene asks for,
// and the copy. Every entry takes the same arguments: local time (blocks since the scene's
// start), global time (demoTime), options (scene one only: two ints, layout variant and
// edge pass on), flags (SCENE_NO_CLEAR, SCENE_KEEP_CAMERA, SCENE_COPY_TO_TARGET, and bits
// of the scene's own), and the target whose viewport the final pass uses.
#pragma once

struct Texture;

inline constexpr int SCENE_NO_CLEAR = 0x1;        // draw over the picture already there
inline constexpr int SCENE_KEEP_CAMERA = 0x2;     // the caller has set the camera
inline constexpr int SCENE_COPY_TO_TARGET = 0x10; // copy the finished picture into the target

// The edge pass a scene asks for at its end, from sceneTarget into the target: the
// outline's scale and how much of the picture shows through it.
struct SceneOutline {
    bool drawn;
    float scale;
    float cthru;
};
inline constexpr SceneOutline kNoOutline = {false, 0.0f, 0.0f};

using SceneEntry = SceneOutline (*)(float t, float globalTime, const int* options, int flags, Texture* target);

SceneOutline irisScene(float t, float globalTime, const int* options, int flags, Texture* target);
SceneOutline boxFieldScene(float t, float globalTime, const int* options, int flags, Texture* target);
SceneOutline sparkleTreeScene(float t, float globalTime, const int* options, int flags, Texture* target);
SceneOutline boxSwarmScene(float t, float globalTime, const int* options, int flags, Texture* target);
SceneOutline particleSphereScene(float t, float globalTime, const int* options, int flags, Texture* target);
// The swarm's eyelid, laid over its outline so that it stays solid black.
void boxSwarmOverOutline(float t);

// How a scene's frame starts: on its own, with which reset; over another scene's picture
// (SCENE_NO_CLEAR), what of the state and buffers goes.
enum class SceneStart { ResetScene, ResetFrame };
enum class SceneOver { KeepAll, ResetState, ClearDepth };

// A scene as the timeline names it: the name the reports print, its entry, how its frame
// starts, and what it lays over its outline (none for most).
struct Scene {
    const char* name;
    SceneEntry draw;
    SceneStart start;
    SceneOver over;
    void (*overOutline)(float t);
};
inline constexpr Scene kIris = {"iris", irisScene, SceneStart::ResetScene, SceneOver::KeepAll, nullptr};
inline constexpr Scene kParticleSphere = {"sphere", particleSphereScene, SceneStart::ResetScene, SceneOver::ClearDepth,
                                          nullptr};
inline constexpr Scene kSparkleTree = {"tree", sparkleTreeScene, SceneStart::ResetFrame, SceneOver::KeepAll, nullptr};
inline constexpr Scene kBoxField = {"box field", boxFieldScene, SceneStart::ResetScene, SceneOver::ResetState, nullptr};
inline constexpr Scene kBoxSwarm = {"swarm", boxSwarmScene, SceneStart::ResetScene, SceneOver::KeepAll,
                                    boxSwarmOverOutline};

// The black eyelid over the 2D viewport of the current target: an almond of half-width
// `width` and half-height openness * width is left open; openness <= 0 shuts the eye.
// Used by scene one (inside its picture, before the edge pass) and scene four (after it).
void drawEyelidMask(float openness, float width);
