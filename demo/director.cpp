// The timeline: which scenes draw at which demo time and with which flags, the cross-fade
// at block 28, the finishing passes every frame gets (teal lift, film grain, glow), the
// logo, title and end pictures, and the end at block 38.
#include "demo/director.h"

#include "demo/assets.h"
#include "demo/scenes.h"
#include "engine/geometry/mathx.h"
#include "engine/music/music.h"
#include "engine/render/flags.h"
#include "engine/render/frame.h"
#include "engine/render/overlays.h"
#include "engine/render/viewport.h"
#include "engine/shell/gl.h"
#include "engine/shell/globals.h"
#include "engine/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

uint32_t directorSeed = 143613;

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
    SceneEntry scene;
    double start;
    const int* options;
    int flags;
    bool intoFadeTarget; // render into fadeTarget instead of the glow chain's level 0
};

constexpr SceneCall kTimeline[] = {
    {-kForever, 8.0, irisScene, 0.0, kIrisWithEdges, 0, false},
    {8.0, 10.0, irisScene, 0.0, kIrisPlain, 0, false},
    {8.0, 10.0, particleSphereScene, 8.0, nullptr, SCENE_NO_CLEAR, false},
    {10.0, 18.0, particleSphereScene, 8.0, nullptr, 0, false},
    {16.0, 18.0, sparkleTreeScene, 16.0, nullptr, SCENE_NO_CLEAR, false},
    {18.0, 21.0, sparkleTreeScene, 16.0, nullptr, 0, false},
    {19.85, 21.0, boxFieldScene, 19.75, nullptr, SCENE_NO_CLEAR, false},
    {21.0, 28.0, boxFieldScene, 19.75, nullptr, 0, false},
    // The outgoing scene keeps rendering into fadeTarget until 28.75, though only the
    // first half block of it is shown.
    {28.0, 28.75, boxFieldScene, 19.75, nullptr, SCENE_COPY_TO_TARGET, true},
    {28.0, kForever, boxSwarmScene, 28.0, nullptr, 0, false},
};

constexpr float kCrossFadeStart = 28.0f;
constexpr double kCrossFadeEnd = 28.5;
constexpr float kLogoFrom = 2.0f, kLogoTo = 3.0f;
constexpr float kTitleFrom = 4.0f, kTitleTo = 5.0f;
constexpr float kEndPictureFrom = 34.0f;
constexpr float kDemoEnd = 38.0f;

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

void runScenes(float t, Texture* target)
{
    SceneCallInfo calls[kMaxSceneCalls];
    const int count = scenesAt(t, target, calls);
    for (int i = 0; i < count; ++i)
        calls[i].scene(calls[i].localTime, t, 0, calls[i].options, calls[i].flags, calls[i].target);
}

// The outgoing scene over the incoming one, from opaque at block 28 to gone at 28.5.
void crossFade(float t)
{
    if (t < kCrossFadeStart || static_cast<double>(t) >= kCrossFadeEnd)
        return;
    const float alpha = crossFadeAlpha(t);
    drawScaledPicture(fadeTarget, alpha, 1.0f, 1.0f, 1.0f, RF_BLEND_ALPHA);
}

// Noise laid over the frame at a fresh random offset each frame, stronger with the mids.
void filmGrain()
{
    const float alpha = grainAlpha(bandEnergy[2]);
    const float u = 0.5f * static_cast<float>(screenWidth) / static_cast<float>(grainTexture->width);
    const float v = 0.5f * static_cast<float>(screenHeight) / static_cast<float>(grainTexture->height);
    setup2D(RF_BLEND_ALPHA);
    bindTexture(grainTexture, 0);
    scaleTextureMatrix(0, u, v, 1.0f);

    // The grain has a stream of its own, so the scenes' sequences stay as they are.
    const uint32_t sceneState = randomState;
    randomState = directorSeed;
    const float r1 = randomFloat();
    const float r2 = randomFloat();
    directorSeed = randomState;
    randomState = sceneState;
    translateTextureMatrix(0, r1, r2, 0.0f);

    // At alpha 0 the alpha test would discard every fragment: skip the fill, keep the stream.
    if (alpha <= 0.0f)
        return;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_POLYGON);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

void glow()
{
    float tint[4];
    glowTint(bandEnergy[0], tint);
    buildGlow(glowChain, 1, 1.0f, 9, tint);
    currentTarget = nullptr;
    drawGlow(glowChain, 1.0f, 1, 0);
}

void pictures(float t)
{
    if (t >= kLogoFrom && t < kLogoTo)
        drawPicture(logoTexture, 1.0f, RF_BLEND_ALPHA);
    if (t >= kTitleFrom && t < kTitleTo)
        drawPicture(titleTexture, 1.0f, RF_BLEND_ALPHA);
    if (t >= kEndPictureFrom)
        drawPicture(endTexture, endPictureAlpha(t), RF_BLEND_ADD);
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

float crossFadeAlpha(float t)
{
    return 1.0f - 2.0f * (t - kCrossFadeStart);
}

float endPictureAlpha(float t)
{
    return clamp01(2.0f * triangleWave((t - kEndPictureFrom) * 0.5f));
}

float grainAlpha(float mids)
{
    return 0.25f * static_cast<float>(std::pow(clamp01(0.5f * mids), 2.0));
}

void glowTint(float bass, float tint[4])
{
    const float g = 0.75f + 0.25f * static_cast<float>(std::pow(clamp01(0.5f * bass), 2.0));
    tint[0] = 0.5f * g;
    tint[1] = 0.5f * g;
    tint[2] = g;
    tint[3] = 1.0f;
}

void drawDemoFrame(float time, const float bands[4])
{
    demoTime = time;
    for (int i = 0; i < 4; ++i)
        bandEnergy[i] = bands[i];
    const float t = demoTime;
    Texture* target = glowChain ? &glowChain->levels[0] : nullptr;

    runScenes(t, target);
    finishDemoFrame(t);
    if (t >= kDemoEnd) {
        // Loop: the demo starts again from its first block instead of ending, as long as it runs.
        if (loopDemo)
            plixMusicSeek(0.0f);
        else
            ++quitCounter;
    }
}

void finishDemoFrame(float t)
{
    crossFade(t);
    drawColourQuad(0.0f, 0.1f, 0.1f, 1.0f, RF_BLEND_ADD); // teal lift: +0.1 green and blue
    filmGrain();
    if (glowChain)
        glow();
    pictures(t);
}

void Director()
{
    const float time = plixMusicTime();
    plixMusicAnalyse();
    const float bands[4] = {bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]};
    drawDemoFrame(time, bands);
}
