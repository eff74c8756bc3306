// The demo's frame: the timeline's scene calls (demo/timeline.cpp), the cross-fade at block
// 28, the finishing passes every frame gets (teal lift, film grain, glow), the logo, title
// and end pictures, and the end at block 38.
#include "demo/director.h"

#include "demo/assets.h"
#include "demo/scenes.h"
#include "engine/app/music/music.h"
#include "engine/base/gl.h"
#include "engine/base/globals.h"
#include "engine/base/mathx.h"
#include "engine/graphics/render/edge.h"
#include "engine/graphics/render/flags.h"
#include "engine/graphics/render/frame.h"
#include "engine/graphics/render/gl_state.h"
#include "engine/graphics/render/overlays.h"
#include "engine/graphics/render/quads.h"
#include "engine/graphics/render/viewport.h"
#include "engine/graphics/texture/texture.h"

#include <algorithm>
#include <cmath>

uint32_t directorSeed = 143613;

namespace
{

constexpr float kCrossFadeStart = 28.0f;
constexpr double kCrossFadeEnd = 28.5;
constexpr float kLogoFrom = 2.0f, kLogoTo = 3.0f;
constexpr float kTitleFrom = 4.0f, kTitleTo = 5.0f;
constexpr float kEndPictureFrom = 34.0f;

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

void runScenes(float t, Texture* target)
{
    SceneCallInfo calls[kMaxSceneCalls];
    const int count = scenesAt(t, target, calls);
    for (int i = 0; i < count; ++i)
        drawScene(*calls[i].scene, calls[i].localTime, t, calls[i].options, calls[i].flags, calls[i].target);
}

void beginScene(const Scene& scene, int flags)
{
    if (!(flags & SCENE_NO_CLEAR)) {
        if (scene.start == SceneStart::ResetFrame)
            resetFrameState(&clearOnly);
        else
            resetSceneState(&clearOnly);
    } else if (scene.over == SceneOver::ResetState) {
        resetSceneState(nullptr);
    } else if (scene.over == SceneOver::ClearDepth) {
        // The depth mask may have been left off by the scene underneath.
        setDepthMask(true);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    currentTarget = sceneTarget;
}

void endScene(const Scene& scene, SceneOutline outline, float t, int flags, Texture* target)
{
    currentTarget = target;
    if (outline.drawn)
        edgePass(sceneTarget, target, 0.0f, outline.scale, outline.cthru);
    if (scene.overOutline)
        scene.overOutline(t);
    if (flags & SCENE_COPY_TO_TARGET)
        copyFrameToTarget(target);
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
    drawQuad(GL_POLYGON, kScreenRect, kUnitRect, kCoordUnit0);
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
    if (double(t) >= kDemoEndBlocks) {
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

void drawScene(const Scene& scene, float t, float globalTime, const int* options, int flags, Texture* target)
{
    beginScene(scene, flags);
    endScene(scene, scene.draw(t, globalTime, options, flags, target), t, flags, target);
}

uint32_t directorSeedBefore(uint32_t startSeed, int64_t k)
{
    return randomStateAfter(startSeed, 2 * uint64_t(std::max<int64_t>(k, 0)));
}

void Director()
{
    const float time = plixMusicTime();
    plixMusicAnalyse();
    const float bands[4] = {bandEnergy[0], bandEnergy[1], bandEnergy[2], bandEnergy[3]};
    drawDemoFrame(time, bands);
}
