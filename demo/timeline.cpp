// The timeline table: which scene runs from when to when, with which options and flags,
// and into which target. The scene windows are read off the same table, so a scene added
// here shows in every report without another list.
#include "demo/timeline.h"

#include "demo/assets.h"

#include <algorithm>
#include <limits>

namespace
{

// Scene one's options: layout variant A, with or without its edge pass.
constexpr int kIrisWithEdges[2] = {0, 1};
constexpr int kIrisPlain[2] = {0, 0};

constexpr double kForever = std::numeric_limits<double>::infinity();

// One call of the timeline: the scene runs while from <= t < to, with local time t - start.
// The windows are compared and the local times taken in double precision: 19.85 has no
// exact float, and the boundary must fall where the double value puts it. Calls whose
// windows overlap run in table order; the later one is told not to clear.
struct SceneCall {
    double from, to;
    const Scene* scene;
    double start;
    const int* options;
    int flags;
    bool intoFadeTarget; // render into fadeTarget instead of the glow chain's level 0
};

constexpr SceneCall kTimeline[] = {
    {-kForever, 8.0, &kIris, 0.0, kIrisWithEdges, 0, false},
    {8.0, 10.0, &kIris, 0.0, kIrisPlain, 0, false},
    {8.0, 10.0, &kParticleSphere, 8.0, nullptr, SCENE_NO_CLEAR, false},
    {10.0, 18.0, &kParticleSphere, 8.0, nullptr, 0, false},
    {16.0, 18.0, &kSparkleTree, 16.0, nullptr, SCENE_NO_CLEAR, false},
    {18.0, 21.0, &kSparkleTree, 16.0, nullptr, 0, false},
    {19.85, 21.0, &kBoxField, 19.75, nullptr, SCENE_NO_CLEAR, false},
    {21.0, 28.0, &kBoxField, 19.75, nullptr, 0, false},
    // The outgoing scene keeps rendering into fadeTarget until 28.75, though only the
    // first half block of it is shown.
    {28.0, 28.75, &kBoxField, 19.75, nullptr, SCENE_COPY_TO_TARGET, true},
    {28.0, kForever, &kBoxSwarm, 28.0, nullptr, 0, false},
};

// Every time in [0, end) where a call starts or stops begins a window.
std::vector<SceneWindow> windowsOfTimeline()
{
    std::vector<double> starts = {0.0};
    for (const SceneCall& call : kTimeline)
        for (double at : {call.from, call.to})
            if (at > 0.0 && at < kDemoEndBlocks)
                starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    std::vector<SceneWindow> windows;
    for (double start : starts) {
        SceneWindow w = {start, ""};
        std::vector<const Scene*> named;
        for (const SceneCall& call : kTimeline) {
            if (start < call.from || start >= call.to ||
                std::find(named.begin(), named.end(), call.scene) != named.end())
                continue;
            named.push_back(call.scene);
            w.scenes += (w.scenes.empty() ? "" : ", ") + std::string(call.scene->name);
        }
        windows.push_back(w);
    }
    return windows;
}

} // namespace

int scenesAt(float t, Texture* target, SceneCallInfo calls[kMaxSceneCalls])
{
    const double wide = t;
    int count = 0;
    for (const SceneCall& call : kTimeline) {
        if (wide < call.from || wide >= call.to || count == kMaxSceneCalls)
            continue;
        calls[count++] = {call.scene, static_cast<float>(wide - call.start), call.options, call.flags,
                          call.intoFadeTarget ? fadeTarget : target};
    }
    return count;
}

const std::vector<SceneWindow>& sceneWindows()
{
    static const std::vector<SceneWindow> windows = windowsOfTimeline();
    return windows;
}

int sceneWindowOf(float blocks)
{
    const std::vector<SceneWindow>& windows = sceneWindows();
    int index = 0;
    for (int i = 0; i < int(windows.size()); ++i)
        if (double(blocks) >= windows[i].start)
            index = i;
    return index;
}
