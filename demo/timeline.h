// The demo's timeline as data every program reads: which scene calls a demo time makes,
// the windows between the times where that changes (with the scenes' names), and the end.
// The player, the timedemo, the capture tool and the tests all take it from here.
#pragma once

#include "demo/scenes.h"

#include <string>
#include <vector>

struct Texture;

// The demo ends (or loops) on the first frame at or after this block.
inline constexpr double kDemoEndBlocks = 38.0;

// One scene call of the timeline with the arguments it gets besides the global time.
struct SceneCallInfo {
    const Scene* scene;
    float localTime;
    const int* options;
    int flags;
    Texture* target;
};
inline constexpr int kMaxSceneCalls = 4;

// The calls the frame at demo time t makes, in the order it makes them; target is the
// glow chain's level 0. Returns how many were written.
int scenesAt(float t, Texture* target, SceneCallInfo calls[kMaxSceneCalls]);

// From each start to the next (the last to kDemoEndBlocks) the same scenes are called with
// the same flags; scenes names them in call order ("tree, box field"). The first call of a
// scene happens on the first frame of its first window.
struct SceneWindow {
    double start;
    std::string scenes;
};
const std::vector<SceneWindow>& sceneWindows();

// Index into sceneWindows() of a demo time, compared as the timeline compares it (in
// double precision from the float time).
int sceneWindowOf(float blocks);
